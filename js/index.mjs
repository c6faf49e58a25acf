// kivbcd: barcodes as rows of printer dots, from the label library compiled
// to WebAssembly. `await ready` once; every other function is synchronous.
import createKivbcdModule from './dist/kivbcd_wasm.mjs';

let wasm = null;
let symbologyList = null;

async function load() {
  const options = {};
  if (typeof process === 'object' && process.versions && process.versions.node) {
    // The module is built for the web; Node gets the bytes from here, since
    // emscripten's own Node loader does not run in an ES module.
    const { readFileSync } = await import('node:fs');
    options.wasmBinary = readFileSync(new URL('./dist/kivbcd_wasm.wasm', import.meta.url));
  }
  wasm = await createKivbcdModule(options);
  symbologyList = JSON.parse(decodeBytes(wasm._kv_symbologies() === 0 && answer()));
  for (const s of symbologyList) Object.freeze(s);
  Object.freeze(symbologyList);
}

/** Resolves when the WebAssembly module is loaded; rejects if it cannot be. */
export const ready = load();

function module() {
  if (wasm === null) throw new Error('kivbcd: not loaded yet; await ready first');
  return wasm;
}

// ------------------------------------------------------------------ errors

const KINDS = ['data', 'option', 'output'];

/** Thrown for anything the label library refuses; `message` is its message. */
export class KivbcdError extends Error {
  constructor(message, kind, position) {
    super(message);
    this.name = 'KivbcdError';
    this.kind = kind;          // 'data', 'option' or 'output'
    this.position = position;  // the data character at fault, from 1; 0 when none
  }
}

// ------------------------------------------------------------------ the request

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// The answer record of the module (binding.cpp): thirteen 32-bit words.
const A_STATUS = 0, A_POSITION = 1, A_BYTES = 2, A_SIZE = 3, A_WIDTH = 4, A_HEIGHT = 5,
  A_STRIDE = 6, A_BITS = 7, A_TEXT = 8, A_TEXT_SIZE = 9, A_DPI = 10, A_WARNINGS = 11,
  A_WARNINGS_SIZE = 12;

function answer() {
  const m = module();
  const at = m._kv_answer() >> 2;
  return m.HEAP32.subarray(at, at + 13);
}

function decodeBytes(a) {
  return decoder.decode(module().HEAPU8.subarray(a[A_BYTES], a[A_BYTES] + a[A_SIZE]));
}

// "widthIndex" -> "width-index"; the library knows the option names.
function optionName(key) {
  return key.replace(/[A-Z]/g, (c) => '-' + c.toLowerCase());
}

function optionValue(key, value) {
  if (value === true) return '1';
  if (value === false) return '0';
  if (typeof value === 'number' || typeof value === 'string') return String(value);
  throw new KivbcdError(`${optionName(key)}: takes a number, a string or true/false`, 'option', 0);
}

// Writes symbology, data and the options as name/value pairs into the
// module's request buffer and returns the three sizes in bytes.
function putRequest(symbology, data, options) {
  if (typeof symbology !== 'string') throw new TypeError('kivbcd: the symbology is a name such as "ean13"');
  if (typeof data !== 'string') throw new TypeError('kivbcd: the data is a string');
  let pairs = '';
  if (options != null) {
    for (const [key, value] of Object.entries(options)) {
      if (value === undefined) continue;
      pairs += optionName(key) + '\0' + optionValue(key, value) + '\0';
    }
  }
  const m = module();
  // UTF-8 takes at most three bytes for each UTF-16 unit.
  const room = 3 * (symbology.length + data.length + pairs.length);
  const at = m._kv_request(room);
  const heap = m.HEAPU8;
  const s = encoder.encodeInto(symbology, heap.subarray(at, at + room)).written;
  const d = encoder.encodeInto(data, heap.subarray(at + s, at + room)).written;
  const o = encoder.encodeInto(pairs, heap.subarray(at + s + d, at + room)).written;
  return [s, d, o];
}

// Format codes of the label library (label::Format).
const FORMATS = { png: 0, svg: 1, pdf: 2, pbm: 3, zpl: 4, epl: 5, tspl: 6, escpos: 7 };

function make(format, symbology, data, options) {
  const [s, d, o] = putRequest(symbology, data, options);
  const m = module();
  const status = m._kv_make(format, s, d, o);
  const a = answer();
  if (status !== 0) throw new KivbcdError(decodeBytes(a), KINDS[status - 1], a[A_POSITION]);
  return a;
}

function copyBytes(a) {
  return module().HEAPU8.slice(a[A_BYTES], a[A_BYTES] + a[A_SIZE]);
}

// ------------------------------------------------------------------ labels

/**
 * The label for `data` in `symbology` ("ean13", "code128", ... see
 * symbologies()): its size in dots after rotation, one bit a dot (rows top
 * to bottom, `stride` bytes each, the leftmost dot in the top bit, 1 dark)
 * and the human-readable text.
 */
export function render(symbology, data, options) {
  const a = make(-1, symbology, data, options);
  const heap = module().HEAPU8;
  const size = a[A_STRIDE] * a[A_HEIGHT];
  return {
    width: a[A_WIDTH],
    height: a[A_HEIGHT],
    stride: a[A_STRIDE],
    dpi: a[A_DPI],
    bits: heap.slice(a[A_BITS], a[A_BITS] + size),
    text: decoder.decode(heap.subarray(a[A_TEXT], a[A_TEXT] + a[A_TEXT_SIZE])),
    warnings: decoder.decode(heap.subarray(a[A_WARNINGS], a[A_WARNINGS] + a[A_WARNINGS_SIZE]))
      .split('\n').slice(0, -1),
  };
}

/** The label as an SVG document, the bars placed at the label's dpi. */
export function toSVG(symbology, data, options) {
  return decodeBytes(make(FORMATS.svg, symbology, data, options));
}

/** The label as a 1-bit PNG, one pixel a dot (times `scale`), with its resolution. */
export function toPNG(symbology, data, options) {
  return copyBytes(make(FORMATS.png, symbology, data, options));
}

/** The label as PBM (P4), one pixel a dot (times `scale`). */
export function toPBM(symbology, data, options) {
  return copyBytes(make(FORMATS.pbm, symbology, data, options));
}

/** The label as a ZPL II job (text), at the print options given (label, origin, copies, ...). */
export function toZPL(symbology, data, options) {
  return decodeBytes(make(FORMATS.zpl, symbology, data, options));
}

/**
 * The label in any format this build writes ("png", "svg", "pbm", and the
 * printer languages where the label library has them), as bytes.
 */
export function write(format, symbology, data, options) {
  const code = FORMATS[format];
  if (code === undefined) {
    throw new KivbcdError(`unknown format "${format}"; the formats are ${Object.keys(FORMATS).join(', ')}`,
      'option', 0);
  }
  return copyBytes(make(code, symbology, data, options));
}

/** The formats this build writes. */
export function formats() {
  const m = module();
  return Object.keys(FORMATS).filter((f) => m._kv_can_write(FORMATS[f]) === 1);
}

/**
 * Draws the label dot for dot into a 2D canvas context at (x, y), each dot
 * `scale` pixels (default 1), dark dots black and the rest white; with
 * `resize` the canvas is first made the label's size. Returns the label.
 */
export function drawTo(context, symbology, data, options, { x = 0, y = 0, scale = 1, resize = false } = {}) {
  const label = render(symbology, data, options);
  const { width, height, stride, bits } = label;
  if (resize) {
    context.canvas.width = width * scale + x;
    context.canvas.height = height * scale + y;
  }
  const image = context.createImageData(width * scale, height * scale);
  const pixels = new Uint32Array(image.data.buffer);
  const black = 0xff000000, white = 0xffffffff;  // little-endian RGBA, opaque
  const rowPixels = width * scale;
  for (let row = 0; row < height; ++row) {
    const first = row * scale * rowPixels;
    for (let col = 0; col < width; ++col) {
      const dark = (bits[row * stride + (col >> 3)] >> (7 - (col & 7))) & 1;
      pixels.fill(dark ? black : white, first + col * scale, first + (col + 1) * scale);
    }
    for (let k = 1; k < scale; ++k) pixels.copyWithin(first + k * rowPixels, first, first + rowPixels);
  }
  context.putImageData(image, x, y);
  return label;
}

/** The symbologies: name, protocol code, data lengths and the options that apply. */
export function symbologies() {
  module();
  return symbologyList;
}

// ------------------------------------------------------------------ the record level

/** Protocol codes of the core (BCD_CODE39 ... BCD_EAN13_ADDON5, and the companion offset). */
export const protocols = Object.freeze({
  code39: 0, itf: 1, upca: 2, upce: 3, ean13: 4, ean8: 5, codabar: 6, code128: 7, ean128: 8,
  postnet: 9, itfSum: 10, ean13Addon2: 11, ean13Addon5: 12, companion: 128,
});

// A protocol code, or a symbology's name turned into its code.
function protocolOf(protocol) {
  if (typeof protocol === 'number' && Number.isInteger(protocol)) return protocol;
  if (typeof protocol === 'string') {
    const m = module();
    const size = encoder.encodeInto(protocol, m.HEAPU8.subarray(m._kv_request(3 * protocol.length + 1))).written;
    const code = m._kv_protocol(size);
    if (code >= 0) return code;
  }
  throw new KivbcdError(`unknown symbology "${protocol}"`, 'option', 0);
}

// The bytes of a JavaScript string whose units stand for one byte each
// (U+0001 to U+00FF), the way the core's record holds its data; the other
// units are left out, since no symbology takes them.
function latin1(text) {
  const bytes = new Uint8Array(text.length);
  let n = 0;
  for (let i = 0; i < text.length; ++i) {
    const c = text.charCodeAt(i);
    if (c !== 0 && c <= 0xff) bytes[n++] = c;
  }
  return bytes.subarray(0, n);
}

function fromLatin1(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 4096) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 4096));
  }
  return text;
}

/** True when `protocol` is one of the core's protocol codes. */
export function checkProtocol(protocol) {
  return module()._Bcd_CheckProtocol(protocol) === 1;
}

/**
 * The characters of `input` that the symbology (a name or a protocol code)
 * accepts, as Bcd_CheckData finds them: `accepted` holds them in order and
 * `ok` is true when all of `input` was accepted (and, with `checkLength`,
 * its length and the Codabar start/stop placement pass). Every character is
 * one byte of the record: characters above U+00FF are refused. With
 * `markerStyle` 0 the markers 0xD5/0xD6 pass as they are, otherwise as
 * ">" and "<".
 */
export function checkData(protocol, input, { checkLength = false, markerStyle = 0 } = {}) {
  const code = protocolOf(protocol);
  const m = module();
  const bytes = latin1(input);
  // The input and its terminator, then room for every byte and a terminator.
  const at = m._kv_request(2 * (bytes.length + 1));
  const heap = m.HEAPU8;
  heap.set(bytes, at);
  heap[at + bytes.length] = 0;
  const out = at + bytes.length + 1;
  heap[out] = 0;
  const ok = m._Bcd_CheckData(code, at, out, checkLength ? 1 : 0, markerStyle) === 1;
  const accepted = heap.subarray(out, heap.indexOf(0, out));
  return { ok: ok && bytes.length === input.length, accepted: fromLatin1(accepted) };
}

/** The shortest and longest data length of a base protocol, or null for other codes. */
export function protocolLimit(protocol) {
  const code = protocolOf(protocol);
  const m = module();
  const at = m._kv_request(8);
  const ok = m._Bcd_GetProtocolLimit(code, at, at + 4) === 1;
  return ok ? { min: m.HEAP32[at >> 2], max: m.HEAP32[(at >> 2) + 1] } : null;
}

/** True when `length` is a data length that the protocol takes. */
export function checkDataLength(protocol, length) {
  return module()._Bcd_CheckDataLength(protocolOf(protocol), length) === 1;
}

/**
 * The ten slots of the protocol's BcdControlParam (5: the setting applies,
 * 0: it does not), or null for codes other than 0 to 12.
 */
export function controlParams(protocol) {
  const code = protocolOf(protocol);
  const m = module();
  const at = m._kv_request(40);
  const ok = m._Bcd_GetControlParam(code, at) === 1;
  return ok ? Array.from(m.HEAP32.subarray(at >> 2, (at >> 2) + 10)) : null;
}
