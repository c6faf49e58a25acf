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

const fromTarball = (name) => execFileSync('tar', ['xzOf', tarball, `package/${name}`]).toString();

test('the tarball holds the module, its WebAssembly, its declarations, a README and the licence', () => {
  const files = execFileSync('tar', ['tzf', tarball]).toString().trim().split('\n').sort();
  assert.deepEqual(files, ['package/LICENSE', 'package/README.md', 'package/dist/kivbcd_wasm.mjs',
    'package/dist/kivbcd_wasm.wasm', 'package/index.d.ts', 'package/index.mjs', 'package/package.json']);
  assert.equal(fromTarball('LICENSE'), readFileSync(join(root, 'LICENSE'), 'utf8'));
  // The README is short and points to the whole guide; npm shows where the sources are.
  const readme = fromTarball('README.md');
  assert.match(readme, /\(https:\/\/[^)]*\/docs\/javascript\.md\)/);
  assert.ok(readme.split('\n').length < 40, 'a short README');
  const manifest = JSON.parse(fromTarball('package.json'));
  assert.match(manifest.repository?.url ?? '', /^git\+https:\/\/.+\.git$/);
  assert.equal(manifest.repository.directory, 'js');
});

test('the README\'s example runs against the installed package', () => {
  const blocks = [...fromTarball('README.md').matchAll(/^```js\n([\s\S]*?)^```$/gm)].map((m) => m[1]);
  assert.ok(blocks.length > 0);
  blocks.forEach((block, i) => {
    writeFileSync(join(project, `readme-${i}.mjs`), block);
    execFileSync('node', [`readme-${i}.mjs`], { cwd: project });
  });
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
  const isbn: k.Label = k.render('isbn', '978-0-306-40615-7');
  const checked: { ok: boolean; accepted: string } = k.checkData('codabar', 'A1B', { checkLength: true });
  const limit = k.protocolLimit(k.protocols.ean13);
  const slots: number[] | null = k.controlParams('code39');
  const fits: boolean = k.checkDataLength(4, 12) && k.checkProtocol(4);
  try { k.render('ean13', 'x'); } catch (e) { if (e instanceof k.KivbcdError) console.log(e.kind, e.position); }
  console.log(bits, svg, png, zpl, epl, formats, names, isbn, checked, limit?.min, slots, fits);
}
void main;
`);
  const tsc = join(js, 'node_modules', 'typescript', 'bin', 'tsc');
  const run = spawnSync('node', [tsc, '--noEmit', '--strict', '--module', 'nodenext',
    '--moduleResolution', 'nodenext', '--target', 'es2022', '--lib', 'es2022,dom', 'use.ts'], { cwd: project });
  assert.equal(run.status, 0, run.stdout.toString());
});

// Symbology ends in (string & {}), so a name left out still type-checks:
// read the union's names from the declarations and hold them to the build's.
test('the Symbology type names every symbology of the build', async () => {
  const { default: ts } = await import('typescript');
  const file = join(project, 'node_modules', 'kivbcd', 'index.d.ts');
  const program = ts.createProgram([file], { strict: true, noEmit: true });
  const checker = program.getTypeChecker();
  const alias = program.getSourceFile(file).statements.find((s) => ts.isTypeAliasDeclaration(s) && s.name.text === 'Symbology');
  const typed = checker.getTypeAtLocation(alias.name).types.filter((t) => t.isStringLiteral()).map((t) => t.value);
  const kivbcd = await import('../index.mjs');
  await kivbcd.ready;
  for (const s of kivbcd.symbologies()) assert.ok(typed.includes(s.name), `'${s.name}' is not in Symbology`);
  // And each name of the type is one the build takes (gs1-128 is ean128's other name).
  for (const name of typed) assert.doesNotThrow(() => kivbcd.checkData(name, ''), name);
});
