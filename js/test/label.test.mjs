// The package against the decoders and against the native label library:
// every symbology's PNG, written to a file as a user gets it, read back by
// zbar and zxing-cpp; the PNG's pixels, its resolution chunk, the SVG and
// the printer jobs equal to what the native kivbcd tool writes for the same
// request; the errors carry the library's messages.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';

import * as kivbcd from '../index.mjs';
import { pdfDrawing, pixelRows, readPng, runTool, scratch, zbar, zxing } from './support.mjs';

before(() => kivbcd.ready);

// Each symbology with what both decoders read. Check digits by each
// symbology's own rule (GS1 modulo 10 for EAN/UPC and GS1-128's element
// strings, modulo 10 by weights 3 and 1 for ITF, the digit sum for itf-sum).
// zbar reports UPC-A and UPC-E as the EAN-13 they stand for; zxing-cpp
// leaves out Codabar's start and stop characters.
const SYMBOLS = [
  { symbology: 'code39', data: 'CODE 39', zbar: ['CODE-39:CODE 39'], zxing: ['Code39:CODE 39'] },
  { symbology: 'itf', data: '1234567', options: { check: true },
    zbar: ['I2/5:12345670'], zxing: ['ITF:12345670'] },
  { symbology: 'itf-sum', data: '12345', zbar: ['I2/5:123455'], zxing: ['ITF:123455'] },
  { symbology: 'upca', data: '03600029145', zbar: ['EAN-13:0036000291452'], zxing: ['UPCA:036000291452'] },
  { symbology: 'upce', data: '654321', zbar: ['EAN-13:0065100004327'], zxing: ['UPCE:06543217'] },
  { symbology: 'ean13', data: '400638133393', zbar: ['EAN-13:4006381333931'], zxing: ['EAN13:4006381333931'] },
  { symbology: 'isbn', data: '0306406152', zbar: ['EAN-13:9780306406157'], zxing: ['EAN13:9780306406157'] },
  { symbology: 'ean8', data: '1234567', zbar: ['EAN-8:12345670'], zxing: ['EAN8:12345670'] },
  { symbology: 'ean13+2', data: '59012341234512', addOn: true,
    zbar: ['EAN-13:5901234123457', 'EAN-2:12'], zxing: ['EAN13:5901234123457 12'] },
  { symbology: 'ean13+5', data: '59012341234552495', addOn: true,
    zbar: ['EAN-13:5901234123457', 'EAN-5:52495'], zxing: ['EAN13:5901234123457 52495'] },
  { symbology: 'upca+2', data: '03600029145 12', addOn: true,
    zbar: ['EAN-13:0036000291452', 'EAN-2:12'], zxing: ['UPCA:036000291452 12'] },
  { symbology: 'upca+5', data: '036000291452+12345', addOn: true,
    zbar: ['EAN-13:0036000291452', 'EAN-5:12345'], zxing: ['UPCA:036000291452 12345'] },
  { symbology: 'upce+2', data: '654321 12', addOn: true,
    zbar: ['EAN-13:0065100004327', 'EAN-2:12'], zxing: ['UPCE:06543217 12'] },
  { symbology: 'upce+5', data: '06543217+12345', addOn: true,
    zbar: ['EAN-13:0065100004327', 'EAN-5:12345'], zxing: ['UPCE:06543217 12345'] },
  { symbology: 'codabar', data: 'A40156B', options: { ratio: '2:1' },
    zbar: ['Codabar:A40156B'], zxing: ['Codabar:40156'] },
  { symbology: 'code128', data: 'AB-1234-cdEF-5678-gh',
    zbar: ['CODE-128:AB-1234-cdEF-5678-gh'], zxing: ['Code128:AB-1234-cdEF-5678-gh'] },
  { symbology: 'ean128', data: '(01)09501101530003(10)ABC123',
    zbar: ['CODE-128:010950110153000310ABC123'], zxing: ['Code128:010950110153000310ABC123'] },
  { symbology: 'postnet', data: '555551237', postnet: '5555512372' },
];

// The defaults, and the other width, no text and bar reduction at once
// (the width where the symbology has one to set).
const VARIANTS = [
  { name: 'defaults', options: () => ({}) },
  { name: 'wide, no text, reduced',
    options: (info) => ({ ...(info.width ? { widthIndex: 3 } : {}), text: false, barReduction: 1 }) },
];

function cases() {
  const infos = new Map(kivbcd.symbologies().map((s) => [s.name, s]));
  return SYMBOLS.flatMap((symbol) => VARIANTS.map((variant) => ({
    ...symbol,
    variant: variant.name,
    options: { ...symbol.options, ...variant.options(infos.get(symbol.symbology)) },
  })));
}

test('the package lists every symbology of the table', () => {
  assert.deepEqual(kivbcd.symbologies().map((s) => s.name).sort(),
    SYMBOLS.map((s) => s.symbology).sort());
});

describe('PNG files read back', () => {
  let dir;
  const files = [];
  before(() => {
    dir = scratch();
    for (const c of cases()) {
      const file = dir.path(`${c.symbology}-${files.length}.png`);
      writeFileSync(file, kivbcd.toPNG(c.symbology, c.data, c.options));
      files.push({ ...c, file });
    }
  });
  after(() => dir.remove());

  test('by zbar', () => {
    for (const c of files.filter((f) => f.zbar)) {
      assert.deepEqual(zbar(c.file), c.zbar, `${c.symbology} (${c.variant})`);
    }
  });

  test('by zxing-cpp', () => {
    const read = files.filter((f) => f.zxing);
    const found = zxing(read.map((f) => f.file));
    read.forEach((c, i) => {
      if (c.addOn) {
        // A line through the add-on's digits may cross the EAN-13 alone:
        // zxing-cpp reports that too, beside the whole symbol.
        const main = c.zxing[0].split(' ')[0];
        assert.ok(found[i].includes(c.zxing[0]), `${c.symbology} (${c.variant}): ${found[i]}`);
        assert.ok(found[i].every((r) => r === c.zxing[0] || r === main), `${c.symbology}: ${found[i]}`);
      } else {
        assert.deepEqual(found[i], c.zxing, `${c.symbology} (${c.variant})`);
      }
    });
  });

  // Neither decoder reads POSTNET: its digits from the bar heights along the
  // row that crosses most bars (full bars weigh 7, 4, 2, 1, 0 in each group
  // of five, 11 standing for 0, the last digit making the sum a multiple of
  // 10), between the two full frame bars.
  test('POSTNET by its bar heights', () => {
    for (const c of files.filter((f) => f.postnet)) {
      assert.equal(readPostnet(readPng(kivbcd.toPNG(c.symbology, c.data, c.options))), c.postnet, c.variant);
    }
  });
});

function readPostnet(png) {
  const runs = (y) => {
    const found = [];
    for (let x = 0; x < png.width; ++x) {
      if (png.dark(x, y) && (x === 0 || !png.dark(x - 1, y))) found.push(x);
    }
    return found;
  };
  let row = 0;
  for (let y = 0; y < png.height; ++y) if (runs(y).length > runs(row).length) row = y;
  const heights = runs(row).map((x) => {
    let top = row, bottom = row;
    while (top > 0 && png.dark(x, top - 1)) --top;
    while (bottom + 1 < png.height && png.dark(x, bottom + 1)) ++bottom;
    return bottom - top + 1;
  });
  const tallest = Math.max(...heights);
  const full = heights.map((h) => h * 10 > tallest * 7);
  assert.ok(full[0] && full[full.length - 1] && (heights.length - 2) % 5 === 0, 'frame bars');
  let digits = '';
  for (let i = 1; i + 1 < heights.length; i += 5) {
    const value = [7, 4, 2, 1, 0].reduce((sum, w, k) => sum + (full[i + k] ? w : 0), 0);
    digits += value === 11 ? '0' : String(value);
  }
  const sum = [...digits].reduce((s, d) => s + Number(d), 0);
  assert.equal(sum % 10, 0, `check digit of ${digits}`);
  return digits;
}

describe('the same as the native label library', () => {
  // Beyond the table: resolution and scale, rotation, the options of one
  // symbology at a time.
  const more = [
    { symbology: 'ean13', data: '400638133393', options: { dpi: 300, scale: 3 } },
    { symbology: 'code128', data: 'AB-1234-cdEF-5678-gh', options: { rotate: 90, height: 40 } },
    { symbology: 'upce', data: '654321', options: { rotate: 270, quietZone: 2 } },
    { symbology: 'codabar', data: 'A40156B', options: { ratio: '5:2', check: true, rotate: 180 } },
    { symbology: 'code128', data: 'a\\F1b\\x7F', options: { escapes: true, narrow: 4 } },
  ];
  const all = () => [...cases(), ...more];
  const name = (c) => `${c.symbology} ${JSON.stringify(c.options)}`;
  // The case's options that apply to the format, by the library's table
  // (a scale is for PNG and PBM only, and refused elsewhere).
  const forFormat = (c, format) => {
    const table = new Map(kivbcd.options().map((o) => [o.name, o]));
    const options = Object.fromEntries(Object.entries(c.options ?? {})
      .filter(([key]) => table.get(key).formats.includes(format)));
    return { ...c, options };
  };

  test('PNG: the same pixels and the same resolution chunk', () => {
    for (const c of all()) {
      const ours = readPng(kivbcd.toPNG(c.symbology, c.data, c.options));
      const native = runTool('png', c.symbology, c.data, c.options);
      assert.equal(native.status, 0, native.err);
      const theirs = readPng(native.out);
      assert.equal(ours.depth, 1, name(c));
      assert.deepEqual(ours.chunks.map((k) => k.type), theirs.chunks.map((k) => k.type));
      assert.deepEqual(ours.chunks[1], theirs.chunks[1], `pHYs of ${name(c)}`);
      assert.deepEqual(pixelRows(ours), pixelRows(theirs), name(c));
    }
  });

  test('the PNG is the label: one pixel a dot, dark where the bitmap is', () => {
    const label = kivbcd.render('ean13', '400638133393');
    const png = readPng(kivbcd.toPNG('ean13', '400638133393'));
    assert.equal(png.width, label.width);
    assert.equal(png.height, label.height);
    for (let y = 0; y < label.height; ++y) {
      for (let x = 0; x < label.width; ++x) {
        const dark = ((label.bits[y * label.stride + (x >> 3)] >> (7 - (x & 7))) & 1) === 1;
        if (dark !== png.dark(x, y)) assert.fail(`dot ${x}, ${y}`);
      }
    }
  });

  test('SVG, PBM and the printer jobs: the same bytes', () => {
    const formats = kivbcd.formats().filter((f) => f !== 'png' && f !== 'pdf');
    assert.ok(formats.includes('svg') && formats.includes('zpl'), `formats: ${formats}`);
    for (const every of all()) {
      for (const format of formats) {
        const c = forFormat(every, format);
        const native = runTool(format, c.symbology, c.data, c.options);
        assert.equal(native.status, 0, native.err);
        const text = { svg: kivbcd.toSVG, zpl: kivbcd.toZPL }[format];
        const ours = text
          ? new TextEncoder().encode(text(c.symbology, c.data, c.options))
          : kivbcd.write(format, c.symbology, c.data, c.options);
        assert.ok(Buffer.from(ours).equals(Buffer.from(native.out)), `${format} of ${name(c)}`);
      }
    }
  });

  // The native build deflates the page's drawing with zlib, which the
  // WebAssembly build lacks; the drawing itself must be the same.
  test('PDF: the same page drawing', () => {
    for (const c of all().map((every) => forFormat(every, 'pdf'))) {
      const native = runTool('pdf', c.symbology, c.data, c.options);
      assert.equal(native.status, 0, native.err);
      const ours = kivbcd.write('pdf', c.symbology, c.data, c.options);
      assert.equal(pdfDrawing(ours), pdfDrawing(native.out), name(c));
    }
  });
});

test('warnings: a label outside GS1\'s table, as the tool warns', () => {
  assert.deepEqual(kivbcd.render('ean13', '400638133393').warnings, []);
  const warnings = kivbcd.render('ean13', '400638133393', { dpi: 600 }).warnings;
  const native = runTool('png', 'ean13', '400638133393', { dpi: 600 });
  assert.equal(native.status, 0);
  assert.deepEqual(warnings.map((w) => `kivbcd: ean13: warning: ${w}`), native.err.trim().split('\n'));
  assert.throws(() => kivbcd.toPNG('ean13', '400638133393', { dpi: 600, compliant: true }),
    { kind: 'option' });
});

describe('errors', () => {
  // Data errors: the message the tool prints after "kivbcd: SYMBOLOGY: ".
  const refused = [
    ['ean13', '40063813339A', {}],
    ['ean13', '4006381', {}],
    ['ean13', '4006381333932', {}],   // a wrong check digit
    ['codabar', 'A123', {}],
    ['code39', 'abc~', {}],
    ['code128', 'bad\\q', { escapes: true }],
    ['ean128', '(01)', {}],
    ['postnet', '1234x', {}],
  ];
  test('data: the label library\'s message, kind and position', () => {
    for (const [symbology, data, options] of refused) {
      const native = runTool('png', symbology, data, options);
      assert.equal(native.status, 1, `${symbology} ${data}`);
      const expected = native.err.trim().replace(/^kivbcd: [^:]+: /, '');
      assert.throws(() => kivbcd.toPNG(symbology, data, options), (error) => {
        assert.ok(error instanceof kivbcd.KivbcdError);
        assert.equal(error.kind, 'data');
        assert.equal(error.message, expected);
        return true;
      });
    }
    assert.throws(() => kivbcd.render('ean13', '40063813339A'), { position: 12 });
  });

  test('options and symbologies: kind "option", the message naming the fault', () => {
    const cases = [
      ['ean13', { dpi: 9 }, /^dpi takes a whole number from 10 to 10000$/],
      ['ean13', { bogus: 1 }, /^unknown option 'bogus'$/],
      ['postnet', { widthIndex: 2 }, /^widthIndex does not apply to postnet$/],
      ['ean13', { rotate: 45 }, /^rotate takes 0, 90, 180 or 270$/],
      ['ean13', { widthIndex: 1, narrow: 5 }, /^widthIndex and narrow both set the module; give one$/],
      ['ean13', { narrow: 5, moduleMm: 0.5 }, /^narrow and moduleMm both set the module; give one$/],
      ['ean13', { text: false, noText: true }, /^text and noText both set the text; give one$/],
      ['ean13', { height: 2 ** 53 }, /^height takes a whole number from 1 to 10000$/],
    ];
    for (const [symbology, options, message] of cases) {
      assert.throws(() => kivbcd.render(symbology, '400638133393', options), { kind: 'option', message });
    }
    assert.throws(() => kivbcd.render('ean13', '400638133393', { widthIndex: 1, narrow: 5 }),
      { option: 'widthIndex' });
    assert.throws(() => kivbcd.toSVG('qr', 'x'),
      { kind: 'option', message: /^unknown symbology 'qr'; the symbologies are code39, itf, / });
    assert.throws(() => kivbcd.write('gif', 'ean13', '400638133393'), { kind: 'option', message: /^unknown format "gif"/ });
  });

  // Values are typed: a string that a NUL could split is one value, and a
  // value of the wrong type is a TypeError naming the option.
  test('values of the wrong type: a TypeError', () => {
    const wrong = [
      [{ dpi: 'x' }, /^kivbcd: dpi takes a whole number from 10 to 10000, not string$/],
      [{ height: '100\u0000dpi\u0000300' }, /^kivbcd: height takes a whole number from 1 to 10000, not string$/],
      [{ text: 'false\u0000rotate\u000090' }, /^kivbcd: text takes true or false, not string$/],
      [{ height: {} }, /^kivbcd: height takes a whole number from 1 to 10000, not object$/],
      [{ height: 80.5 }, /^kivbcd: height takes a whole number/],
      [{ check: 1 }, /^kivbcd: check takes true or false, not number$/],
      [{ label: [400, 200] }, /^kivbcd: label takes WxH/],
    ];
    for (const [options, message] of wrong) {
      assert.throws(() => kivbcd.render('code39', 'AB', options), (error) => {
        assert.ok(error instanceof TypeError, String(error));
        assert.match(error.message, message);
        return true;
      });
    }
    assert.throws(() => kivbcd.render('code39', 'AB', 'height=5'), TypeError);
    assert.throws(() => kivbcd.render(39, 'AB'), TypeError);
    assert.throws(() => kivbcd.write(0, 'code39', 'AB'), TypeError);
    // A printer's language inside a value is no option of its own.
    assert.throws(() => kivbcd.write('png', 'code39', 'AB', { printer: 'zpl\0' }), { kind: 'option' });
  });

  test('unknown formats, prototype names among them', () => {
    for (const format of ['gif', 'toString', 'constructor', '__proto__', 'hasOwnProperty', 'PNG']) {
      assert.throws(() => kivbcd.write(format, 'ean13', '400638133393'),
        { kind: 'option', message: /^unknown format/ }, format);
    }
  });

  test('options that do not apply to the format, one rule', () => {
    assert.throws(() => kivbcd.toPNG('code128', 'AB', { printer: 'escpos' }),
      { kind: 'option', option: 'printer', message: /^printer does not apply to png/ });
    assert.throws(() => kivbcd.toSVG('code128', 'AB', { scale: 2 }),
      { kind: 'option', option: 'scale', message: 'scale does not apply to svg: it is for png and pbm' });
    assert.throws(() => kivbcd.toPNG('ean13', '400638133393', { ratio: '2:1' }),
      { kind: 'option', message: 'ratio does not apply to ean13' });
  });

  test('one output budget: kind output, before anything is made', () => {
    assert.throws(() => kivbcd.write('escpos', 'ean13', '400638133393', { copies: 65535 }),
      { kind: 'output', option: 'copies', message: /more than 536870912 \(copies\)$/ });
    assert.throws(() => kivbcd.write('zpl', 'ean13', '400638133393', { label: '32000x32000' }),
      { kind: 'output', option: 'label' });
    // The module is still there afterwards.
    assert.ok(kivbcd.toPNG('ean13', '400638133393').length > 0);
    // Too wide for the core's row is too large an output too.
    assert.throws(() => kivbcd.toPNG('code128', 'A'.repeat(30), { widthIndex: 200 }),
      { kind: 'output', option: 'widthIndex', message: /^the symbol is too long: .* holds them all \(widthIndex\)$/ });
  });

  test('check() is render\'s verdict, drawing nothing', () => {
    assert.deepEqual(kivbcd.check('ean13', '4006381333931'),
      { ok: true, kind: null, message: '', position: 0, option: null });
    const refused = kivbcd.check('ean13', '40a0638133393');
    assert.equal(refused.ok, false);
    assert.equal(refused.kind, 'data');
    assert.equal(refused.position, 3);
    assert.equal(kivbcd.check('EAN-13', '4006381333931').ok, true);
    assert.equal(kivbcd.symbologyName('GS1-128'), 'ean128');
    assert.equal(kivbcd.symbologyName('upc-a'), 'upca');
    assert.equal(kivbcd.symbologyName('nope'), null);
  });

  test('output: a picture too large', () => {
    assert.throws(() => kivbcd.toPNG('ean13', '400638133393', { scale: 64, narrow: 20 }),
      { kind: 'output', message: /more than \d+ a side/ });
  });

  test('a failed call leaves the next one whole', () => {
    const good = kivbcd.toSVG('ean13', '400638133393');
    assert.throws(() => kivbcd.toSVG('ean13', 'x'));
    assert.equal(kivbcd.toSVG('ean13', '400638133393'), good);
  });
});

// index.d.ts's Options are the option table's, in its order, each with the
// type the table gives it: a test fails when they drift apart.
test('the declarations follow the option table', async () => {
  const { readFileSync } = await import('node:fs');
  const declarations = readFileSync(new URL('../index.d.ts', import.meta.url), 'utf8');
  const block = declarations.match(/export interface Options \{([^]*?)\n\}/)[1];
  const declared = [...block.matchAll(/^ {2}(\w+)\?: (.+);$/gm)].map(([, name, type]) => ({ name, type }));
  const table = kivbcd.options();
  assert.deepEqual(declared.map((d) => d.name), table.map((o) => o.name));
  const wanted = { flag: /^boolean \| null$/, int: /^number \| null$/, decimal: /^number \| null$/,
    size: /^string \| null$/, point: /^string \| null$/, colour: /^string \| null$/ };
  for (const [i, option] of table.entries()) {
    const type = declared[i].type;
    if (option.name === 'rotate') {
      assert.equal(type, '0 | 90 | 180 | 270 | null');
    } else if (option.type === 'choice') {
      // Each value the table names is one of the declared literals.
      for (const value of option.values.split(/, | or /)) assert.ok(type.includes(`'${value}'`), `${option.name}: ${value}`);
    } else {
      assert.match(type, wanted[option.type], option.name);
    }
  }
});

test('a failed ready rejects every call after it', async () => {
  const { spawnSync } = await import('node:child_process');
  // A module whose WebAssembly cannot be read: ready rejects, and a call
  // after it says why rather than "not loaded yet".
  const script = `
    const fs = await import('node:fs');
    const { syncBuiltinESMExports } = await import('node:module');
    fs.default.readFileSync = () => new Uint8Array([0, 1, 2, 3]);
    syncBuiltinESMExports();
    const k = await import(${JSON.stringify(new URL('../index.mjs', import.meta.url).href)});
    let rejected = false;
    try { await k.ready; } catch { rejected = true; }
    let message = '';
    try { k.render('ean13', '400638133393'); } catch (e) { message = e.message; }
    console.log(JSON.stringify({ rejected, message }));
  `;
  const run = spawnSync('node', ['--input-type=module', '-e', script]);
  const out = JSON.parse(run.stdout.toString().trim().split('\n').pop());
  assert.equal(out.rejected, true, run.stderr.toString());
  assert.match(out.message, /^kivbcd: the WebAssembly module did not load/);
});

test('controlParams shows no memory left from an earlier call', () => {
  kivbcd.toPNG('code128', 'W'.repeat(30), { widthIndex: 0 });
  const after = kivbcd.controlParams('code39');
  const fresh = kivbcd.controlParams(kivbcd.protocols.code39);
  assert.deepEqual(after, fresh);
  assert.ok(after.every((slot) => slot === 0 || slot === 5), JSON.stringify(after));
});
