// The contract cases (tests/contract/cases.tsv) through the npm package:
// each row's verdict, kind, option and position, and for an accepted row
// the native tool's output for the same request: the same bytes, the PNG
// the same pixels and resolution, the PDF the same page drawing (the
// WebAssembly build writes PNG and PDF without zlib).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { before, test } from 'node:test';

import * as kivbcd from '../index.mjs';
import { pdfDrawing, pixelRows, readPng, root, tool } from './support.mjs';

before(() => kivbcd.ready);

function unescape(text) {
  return text.replace(/\\(\\|t|n|0|x[0-9A-Fa-f]{2})/g, (_, e) =>
    ({ '\\': '\\', t: '\t', n: '\n', 0: '\0' })[e] ?? String.fromCharCode(parseInt(e.slice(1), 16)));
}

function readCases() {
  const lines = readFileSync(join(root, 'tests', 'contract', 'cases.tsv'), 'utf8').split('\n');
  const cases = [];
  lines.forEach((line, i) => {
    if (line === '' || line.startsWith('#')) return;
    const [symbology, data, options, format, verdict, kind, option, position] = line.split('\t');
    const pairs = options === '-' ? [] : options.split(';').map((p) => {
      const eq = p.indexOf('=');
      return [p.slice(0, eq), unescape(p.slice(eq + 1))];
    });
    cases.push({ line: i + 1, symbology, data: unescape(data), options: pairs, format,
      ok: verdict === 'ok', kind, option, position: Number(position) });
  });
  return cases;
}

// The value as the table types it; text that is no such value stays text.
function typed(entry, text) {
  const type = entry?.type ?? 'choice';
  if (type === 'flag' && ['1', 'true', '0', 'false'].includes(text)) return text === '1' || text === 'true';
  if (type === 'int' && /^[0-9]+$/.test(text)) return Number(text);
  if (type === 'decimal' && /^[0-9]*\.?[0-9]+$/.test(text)) return Number(text);
  return text;
}

test('every front end\'s contract, through the npm package', () => {
  const table = kivbcd.options();
  const byOption = new Map(table.map((o) => [o.option, o]));
  const byName = new Map(table.map((o) => [o.name, o]));
  const cases = readCases();
  assert.ok(cases.length > 100);
  for (const c of cases) {
    const name = `line ${c.line}: ${c.symbology} ${JSON.stringify(c.data)} ${JSON.stringify(c.options)} ${c.format}`;
    const options = {};
    for (const [option, text] of c.options) {
      const entry = byOption.get(option);
      // An option the table does not know goes by its name respelled.
      const key = entry?.name ?? option.replace(/-([a-z])/g, (_, l) => l.toUpperCase());
      options[key] = typed(entry, text);
    }
    let verdict;
    let bytes;
    try {
      bytes = kivbcd.write(c.format, c.symbology, c.data, options);
      verdict = ['ok', '-', '-', 0];
    } catch (error) {
      if (error instanceof TypeError) {
        const key = Object.keys(options).find((k) => error.message.startsWith(`kivbcd: ${k} `));
        assert.ok(key !== undefined, `${name}: ${error.message}`);
        verdict = ['refused', 'option', byName.get(key).option, 0];
      } else {
        assert.ok(error instanceof kivbcd.KivbcdError, `${name}: ${error}`);
        assert.ok(!error.message.includes('--'), `${name}: ${error.message}`);
        verdict = ['refused', error.kind, error.option === null ? '-' : byName.get(error.option).option,
          error.position];
      }
    }
    assert.deepEqual(verdict, [c.ok ? 'ok' : 'refused', c.kind, c.option, c.position], name);
    // A NUL cannot be passed in an argument: the service's test holds those
    // rows to the library's bytes.
    if (!c.ok || c.data.includes('\0')) continue;
    const args = [c.symbology, ...c.options.map(([o, v]) => `--${o}=${v}`), '-o', '-', '--format', c.format, '--', c.data];
    const run = spawnSync(tool, args, { maxBuffer: 1 << 28 });
    assert.equal(run.status, 0, `${name}: ${run.stderr}`);
    const native = new Uint8Array(run.stdout);
    if (c.format === 'png') {
      const ours = readPng(bytes);
      const theirs = readPng(native);
      // pHYs, and a coloured label's PLTE and tRNS: every chunk but the pixels.
      const others = (png) => png.chunks.filter((chunk) => chunk.type !== 'IDAT');
      assert.deepEqual(others(ours), others(theirs), `chunks of ${name}`);
      assert.deepEqual(pixelRows(ours), pixelRows(theirs), name);
    } else if (c.format === 'pdf') {
      assert.equal(pdfDrawing(bytes), pdfDrawing(native), name);
    } else {
      assert.ok(Buffer.from(bytes).equals(Buffer.from(native)), name);
    }
  }
});
