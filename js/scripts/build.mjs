// npm run build: the WebAssembly module through the CMake preset `wasm`,
// copied into dist/, the repository's LICENSE beside package.json for the
// tarball, and everything the web page needs copied into ../web/kivbcd/, so
// that web/ works from static files alone.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync } from 'node:fs';
import { cpus } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const js = dirname(dirname(fileURLToPath(import.meta.url)));
const root = dirname(js);
// em++'s optimiser runs under node and needs Debian's acorn (node-acorn).
const env = { ...process.env, NODE_PATH: process.env.NODE_PATH ?? '/usr/share/nodejs' };
const run = (...args) => execFileSync('cmake', args, { cwd: root, env, stdio: 'inherit' });

run('--preset', 'wasm');
run('--build', '--preset', 'wasm', '-j', String(Math.min(8, cpus().length)));

const built = join(root, 'build', 'wasm', 'js', 'wasm');
const copies = [
  [root, 'LICENSE', js],
  [built, 'kivbcd_wasm.mjs', join(js, 'dist')],
  [built, 'kivbcd_wasm.wasm', join(js, 'dist')],
  [js, 'index.mjs', join(root, 'web', 'kivbcd')],
  [built, 'kivbcd_wasm.mjs', join(root, 'web', 'kivbcd', 'dist')],
  [built, 'kivbcd_wasm.wasm', join(root, 'web', 'kivbcd', 'dist')],
];
for (const [from, name, to] of copies) {
  mkdirSync(to, { recursive: true });
  copyFileSync(join(from, name), join(to, name));
}
console.log('kivbcd: js/dist and web/kivbcd are up to date');
