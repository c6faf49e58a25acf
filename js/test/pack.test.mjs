// `npm pack` as a user gets it: the tarball installed offline into an empty
// project (with an empty npm cache), run there, and its declarations
// type-checked against a program that uses them.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { root, scratch, zbar } from './support.mjs';

const js = join(root, 'js');
let dir, project, tarball;

before(() => {
  dir = scratch();
  execFileSync('npm', ['pack', '--silent', '--pack-destination', dir.dir], { cwd: js });
  tarball = join(dir.dir, readdirSync(dir.dir).find((f) => f.endsWith('.tgz')));
  project = dir.path('project');
  mkdirSync(project);
  writeFileSync(join(project, 'package.json'), JSON.stringify({ name: 'user', private: true, type: 'module' }));
  execFileSync('npm', ['install', '--offline', '--no-audit', '--no-fund', tarball], {
    cwd: project,
    env: { ...process.env, npm_config_cache: dir.path('empty-cache') },
    stdio: 'pipe',
  });
});

after(() => dir.remove());

test('the tarball holds the module, its WebAssembly, its declarations and the licence', () => {
  const files = execFileSync('tar', ['tzf', tarball]).toString().trim().split('\n').sort();
  assert.deepEqual(files, ['package/LICENSE', 'package/dist/kivbcd_wasm.mjs', 'package/dist/kivbcd_wasm.wasm',
    'package/index.d.ts', 'package/index.mjs', 'package/package.json']);
  const licence = execFileSync('tar', ['xzOf', tarball, 'package/LICENSE']).toString();
  assert.equal(licence, readFileSync(join(root, 'LICENSE'), 'utf8'));
});

test('installed offline, it runs', () => {
  writeFileSync(join(project, 'use.mjs'), `
import { writeFileSync } from 'node:fs';
import { ready, toPNG, toSVG } from 'kivbcd';
await ready;
writeFileSync('ean13.png', toPNG('ean13', '400638133393'));
process.stdout.write(toSVG('code128', 'AB-1234-cdEF-5678-gh').slice(0, 5));
`);
  assert.equal(execFileSync('node', ['use.mjs'], { cwd: project }).toString(), '<?xml');
  assert.deepEqual(zbar(join(project, 'ean13.png')), ['EAN-13:4006381333931']);
});

test('the declarations type-check a program that uses every function', () => {
  writeFileSync(join(project, 'use.ts'), `
import * as k from 'kivbcd';
async function main(context: CanvasRenderingContext2D): Promise<void> {
  await k.ready;
  const label: k.Label = k.render('ean13', '400638133393', { widthIndex: 2, text: false, dpi: 300 });
  const bits: Uint8Array = label.bits;
  const svg: string = k.toSVG('code128', 'AB', { rotate: 90, ratio: '2:1' });
  const png: Uint8Array = k.toPNG('ean8', '1234567', { scale: 2 });
  const zpl: string = k.toZPL('ean13', '400638133393', { copies: 2 });
  const epl: Uint8Array = k.write('epl', 'ean13', '400638133393');
  const formats: k.Format[] = k.formats();
  k.drawTo(context, 'upca', '03600029145', {}, { x: 1, scale: 2, resize: true });
  const names: string[] = k.symbologies().map((s) => s.name);
  const checked: { ok: boolean; accepted: string } = k.checkData('codabar', 'A1B', { checkLength: true });
  const limit = k.protocolLimit(k.protocols.ean13);
  const slots: number[] | null = k.controlParams('code39');
  const fits: boolean = k.checkDataLength(4, 12) && k.checkProtocol(4);
  try { k.render('ean13', 'x'); } catch (e) { if (e instanceof k.KivbcdError) console.log(e.kind, e.position); }
  console.log(bits, svg, png, zpl, epl, formats, names, checked, limit?.min, slots, fits);
}
void main;
`);
  const tsc = join(js, 'node_modules', 'typescript', 'bin', 'tsc');
  const run = spawnSync('node', [tsc, '--noEmit', '--strict', '--module', 'nodenext',
    '--moduleResolution', 'nodenext', '--target', 'es2022', '--lib', 'es2022,dom', 'use.ts'], { cwd: project });
  assert.equal(run.status, 0, run.stdout.toString());
});
