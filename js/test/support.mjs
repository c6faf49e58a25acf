// What the tests share: the native kivbcd tool (the label library as C++,
// the reference the WebAssembly build must equal), the two decoders, a
// PNG reader over node:zlib and scratch folders.
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';

export const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');

// The tool of the release build, which .ci/run makes before these tests.
export const tool = process.env.KIVBCD_TOOL ?? join(root, 'build', 'release', 'tools', 'kivbcd');
if (!existsSync(tool)) {
  throw new Error(`no native kivbcd tool at ${tool}: build it first ` +
    '(cmake --preset release && cmake --build --preset release), or set KIVBCD_TOOL');
}

// Command-line arguments of the tool for the options of the package.
export function toolArgs(options = {}) {
  const args = [];
  for (const [key, value] of Object.entries(options)) {
    const name = key.replace(/[A-Z]/g, (c) => '-' + c.toLowerCase());
    if (name === 'text') {
      if (value === false) args.push('--no-text');
    } else if (value === true) {
      args.push(`--${name}`);
    } else {
      args.push(`--${name}`, String(value));
    }
  }
  return args;
}

/** The tool's bytes for one label (-o - --format F), or its stderr and status. */
export function runTool(format, symbology, data, options = {}) {
  // --scale applies to PNG and PBM only, in the tool as in the package;
  // the callers that compare every format with one set of options leave it
  // out of the others here.
  if (format !== 'png' && format !== 'pbm' && 'scale' in options) {
    const { scale, ...rest } = options;
    options = rest;
  }
  const run = spawnSync(tool, [symbology, ...toolArgs(options), '-o', '-', '--format', format, '--', data],
    { maxBuffer: 1 << 28 });
  return { status: run.status, out: new Uint8Array(run.stdout), err: run.stderr.toString() };
}

export function scratch() {
  const dir = mkdtempSync(join(tmpdir(), 'kivbcd-js-'));
  return { dir, path: (name) => join(dir, name), remove: () => rmSync(dir, { recursive: true, force: true }) };
}

// ------------------------------------------------------------------ PNG

/**
 * The chunks and the pixels of a greyscale PNG of depth 1 or 8, every CRC
 * checked; `dark(x, y)` is true for black. Throws on anything else.
 */
export function readPng(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  signature.forEach((b, i) => { if (bytes[i] !== b) throw new Error('not a PNG'); });
  const chunks = [];
  const idat = [];
  for (let at = 8; at < bytes.length;) {
    const length = view.getUint32(at);
    const type = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (crc32(bytes.subarray(at + 4, at + 8 + length)) !== view.getUint32(at + 8 + length)) {
      throw new Error(`bad CRC in ${type}`);
    }
    chunks.push({ type, body });
    if (type === 'IDAT') idat.push(body);
    at += 12 + length;
  }
  const header = new DataView(chunks[0].body.buffer, chunks[0].body.byteOffset, 13);
  const width = header.getUint32(0), height = header.getUint32(4);
  const depth = chunks[0].body[8], colour = chunks[0].body[9];
  // Grey of 1 or 8 bits, or the 1-bit palette of a coloured label, whose
  // index 1 is the foreground (PLTE and tRNS are the caller's to compare).
  const palette = colour === 3 && depth === 1;
  if (!palette && (colour !== 0 || (depth !== 1 && depth !== 8))) {
    throw new Error('greyscale 1 or 8 bits or a 1-bit palette expected');
  }
  const raw = inflateSync(Buffer.concat(idat));
  const rowBytes = depth === 1 ? (width + 7) >> 3 : width;
  if (raw.length !== (rowBytes + 1) * height) throw new Error('wrong amount of pixel data');
  for (let y = 0; y < height; ++y) {
    if (raw[y * (rowBytes + 1)] !== 0) throw new Error('a row with a filter');
  }
  const ink = palette ? 1 : 0;
  const dark = depth === 1
    ? (x, y) => ((raw[y * (rowBytes + 1) + 1 + (x >> 3)] >> (7 - (x & 7))) & 1) === ink
    : (x, y) => raw[y * (rowBytes + 1) + 1 + x] < 128;
  return { width, height, depth, chunks, dark };
}

/**
 * A PNG as browsers write it (8 bits a sample, grey, grey and alpha, RGB or
 * RGBA, any row filter), as `darkness(x, y)`: 0 white to 1 black, the mean
 * of the colour samples; alpha is left out, a canvas here is opaque.
 */
export function readBrowserPng(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let width = 0, height = 0, channels = 0;
  const idat = [];
  for (let at = 8; at < bytes.length;) {
    const length = view.getUint32(at);
    const type = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = view.getUint32(at + 8);
      height = view.getUint32(at + 12);
      channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[body[9]];
      if (body[8] !== 8 || channels === undefined || body[12] !== 0) throw new Error('an 8-bit PNG expected');
    }
    if (type === 'IDAT') idat.push(body);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const rowBytes = width * channels;
  const samples = new Uint8Array(rowBytes * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (rowBytes + 1)];
    const line = raw.subarray(y * (rowBytes + 1) + 1, (y + 1) * (rowBytes + 1));
    const out = y * rowBytes;
    for (let i = 0; i < rowBytes; ++i) {
      const left = i >= channels ? samples[out + i - channels] : 0;
      const up = y > 0 ? samples[out - rowBytes + i] : 0;
      const corner = y > 0 && i >= channels ? samples[out - rowBytes + i - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner, pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - corner);
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      samples[out + i] = (line[i] + predicted) & 0xff;
    }
  }
  const colours = channels >= 3 ? 3 : 1;
  const darkness = (x, y) => {
    const at = (y * width + x) * channels;
    let sum = 0;
    for (let c = 0; c < colours; ++c) sum += samples[at + c];
    return 1 - sum / colours / 255;
  };
  // The colour of a pixel as "rrggbb" (grey pictures as three equal parts).
  const rgb = (x, y) => {
    const at = (y * width + x) * channels;
    const part = (c) => samples[at + (colours === 3 ? c : 0)].toString(16).padStart(2, '0');
    return part(0) + part(1) + part(2);
  };
  return { width, height, darkness, rgb };
}

/**
 * The label's dots as a screen `scale` pixels a dot would show them, each
 * pixel the dark share of its area: `coverage(x, y)` from 0 to 1.
 */
export function labelCoverage(label, scale) {
  const dark = (x, y) => x < label.width && y < label.height &&
    ((label.bits[y * label.stride + (x >> 3)] >> (7 - (x & 7))) & 1) === 1;
  return (px, py) => {
    const x0 = px / scale, x1 = (px + 1) / scale, y0 = py / scale, y1 = (py + 1) / scale;
    let sum = 0;
    for (let y = Math.floor(y0); y < y1; ++y) {
      for (let x = Math.floor(x0); x < x1; ++x) {
        if (dark(x, y)) sum += (Math.min(x + 1, x1) - Math.max(x, x0)) * (Math.min(y + 1, y1) - Math.max(y, y0));
      }
    }
    return sum * scale * scale;
  };
}

/** The pixels as rows of '#' (dark) and '.', to compare two pictures. */
export function pixelRows(png) {
  const rows = [];
  for (let y = 0; y < png.height; ++y) {
    let row = '';
    for (let x = 0; x < png.width; ++x) row += png.dark(x, y) ? '#' : '.';
    rows.push(row);
  }
  return rows;
}

let crcTable = null;
function crc32(bytes) {
  if (crcTable === null) {
    crcTable = new Uint32Array(256).map((_, n) => {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      return c >>> 0;
    });
  }
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// ------------------------------------------------------------------ decoders

/** What zbarimg reads in a picture file: "TYPE:text" lines, sorted. */
export function zbar(file) {
  const run = spawnSync('zbarimg', ['-q', '-Sean2.enable', '-Sean5.enable', file]);
  return run.stdout.toString().split('\n').filter((l) => l !== '').sort();
}

// Debian's Python, which has the zxing-cpp module (a pyenv python3 on the
// PATH may not see it).
const python = execFileSync('sh', ['-c', 'PATH=$(getconf PATH) command -v python3']).toString().trim();

/** What zxing-cpp reads in each file: for each a sorted list of "Format:text". */
export function zxing(files) {
  const script = `
import json, sys, zxingcpp
from PIL import Image
out = []
for f in sys.argv[1:]:
    found = zxingcpp.read_barcodes(Image.open(f), ean_add_on_symbol=zxingcpp.EanAddOnSymbol.Read)
    out.append(sorted(str(r.format).split('.')[-1] + ':' + r.text for r in found))
print(json.dumps(out))
`;
  return JSON.parse(execFileSync(python, ['-c', script, ...files]).toString());
}

// The content stream of a one-page PDF as text, inflated where it is deflated.
export function pdfDrawing(bytes) {
  const text = Buffer.from(bytes).toString('latin1');
  const start = text.indexOf('stream\n') + 'stream\n'.length;
  const end = text.indexOf('\nendstream', start);
  const stream = Buffer.from(bytes).subarray(start, end);
  const deflated = /\/Filter \/FlateDecode[^]*stream\n/.test(text.slice(0, start));
  return (deflated ? inflateSync(stream) : stream).toString('latin1');
}

