// kivbcd: barcodes as rows of printer dots, from the label library compiled
// to WebAssembly. `await ready` once; every other function is synchronous.
import createKivbcdModule from './dist/kivbcd_wasm.mjs';

let wasm = null;
let symbologyList = null;
let optionTable = null;     // the label library's option table
let optionByName = null;    // its entries by JavaScript name
let loadFailure = null;     // why the module did not load, once it did not

async function load() {
  const options = {};
  if (typeof process === 'object' && process.versions && process.versions.node) {
    // The module is built for the web; Node gets the bytes from here, since
    // emscripten's own Node loader does not run in an ES module.
    const { readFileSync } = await import('node:fs');
    options.wasmBinary = readFileSync(new URL('./dist/kivbcd_wasm.wasm', import.meta.url));
  }
  try {
    wasm = await createKivbcdModule(options);
    symbologyList = JSON.parse(decodeBytes(wasm._kv_symbologies() === 0 && answer()));
    for (const s of symbologyList) Object.freeze(s);
    Object.freeze(symbologyList);
    optionTable = JSON.parse(decodeBytes(wasm._kv_options() === 0 && answer()));
    optionByName = new Map();
    for (const o of optionTable) {
      Object.freeze(o.formats);
      Object.freeze(o.symbologies);
      optionByName.set(o.name, Object.freeze(o));
    }
    Object.freeze(optionTable);
  } catch (error) {
    wasm = null;
    loadFailure = error;
    throw error;
  }
}

/** Resolves when the WebAssembly module is loaded; rejects if it cannot be. */
export const ready = load();
// A failed load is the caller's to see through `ready` (or any later
// call); it is no unhandled rejection of its own.
ready.catch(() => {});

function module() {
  if (wasm === null) {
    if (loadFailure !== null) {
      throw new Error(`kivbcd: the WebAssembly module did not load: ${loadFailure.message ?? loadFailure}`);
    }
    throw new Error('kivbcd: not loaded yet; await ready first');
  }
  return wasm;
}

// ------------------------------------------------------------------ errors

const KINDS = ['data', 'option', 'output'];

/** Thrown for anything the label library refuses; `message` is its message. */
export class KivbcdError extends Error {
  constructor(message, kind, position, option = null) {
    super(message);
    this.name = 'KivbcdError';
    this.kind = kind;          // 'data', 'option' or 'output'
    this.position = position;  // the data character at fault, from 1; 0 when none
    this.option = option;      // the option it is about ("widthIndex"), or null
  }
}

// ------------------------------------------------------------------ the request

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// The answer record of the module (binding.cpp): fifteen 32-bit words.
const A_STATUS = 0, A_POSITION = 1, A_BYTES = 2, A_SIZE = 3, A_WIDTH = 4, A_HEIGHT = 5,
  A_STRIDE = 6, A_BITS = 7, A_TEXT = 8, A_TEXT_SIZE = 9, A_DPI = 10, A_OPTION = 11,
  A_WRONG_TYPE = 12, A_WARNINGS = 13, A_WARNINGS_SIZE = 14;

function answer() {
  const m = module();
  const at = m._kv_answer() >> 2;
  return m.HEAP32.subarray(at, at + 15);
}

function decodeBytes(a) {
  return decoder.decode(module().HEAPU8.subarray(a[A_BYTES], a[A_BYTES] + a[A_SIZE]));
}

// The error of the last answer: a TypeError for a value of the wrong type,
// otherwise the library's refusal.
function answerError(a, value) {
  const message = decodeBytes(a);
  if (a[A_WRONG_TYPE] === 1) {
    return new TypeError(`kivbcd: ${message}, not ${value === null ? 'null' : typeof value}`);
  }
  const option = a[A_OPTION] >= 0 ? optionTable[a[A_OPTION]].name : null;
  return new KivbcdError(message, KINDS[a[A_STATUS] - 1], a[A_POSITION], option);
}

// Writes the strings one after the other into the module's request buffer
// and returns their sizes in bytes.
function putStrings(...strings) {
  const m = module();
  let room = 0;
  for (const text of strings) room += 3 * text.length;  // UTF-8: at most 3 bytes a UTF-16 unit
  const at = m._kv_request(room);
  const heap = m.HEAPU8;
  const sizes = [];
  let used = 0;
  for (const text of strings) {
    const n = encoder.encodeInto(text, heap.subarray(at + used, at + room)).written;
    sizes.push(n);
    used += n;
  }
  return sizes;
}

// The value's kind as the module takes it (binding.cpp's kv_option):
// 0 a flag, 1 a whole number, 2 a decimal, 3 text, 4 none of them.
function kindOf(value) {
  switch (typeof value) {
    case 'boolean': return 0;
    case 'number': return Number.isInteger(value) ? 1 : 2;
    case 'bigint': return 1;
    case 'string': return 3;
    default: return 4;
  }
}

// Hands each option to the module as the typed value it is; the library's
// table says what each takes. undefined and null leave an option at its
// default.
function putOptions(options) {
  const m = module();
  m._kv_begin();
  if (options === undefined || options === null) return;
  if (typeof options !== 'object' || Array.isArray(options)) {
    throw new TypeError('kivbcd: the options are an object such as { widthIndex: 2 }');
  }
  for (const key of Object.keys(options)) {
    const value = options[key];
    if (value === undefined || value === null) continue;
    const kind = kindOf(value);
    const [nameSize, textSize] = putStrings(key, kind === 3 ? value : '');
    const number = kind === 0 ? (value ? 1 : 0) : kind === 1 || kind === 2 ? Number(value) : 0;
    if (m._kv_option(nameSize, kind, number, textSize) !== 0) throw answerError(answer(), value);
  }
}

function checkArguments(symbology, data) {
  if (typeof symbology !== 'string') throw new TypeError('kivbcd: the symbology is a name such as "ean13"');
  if (typeof data !== 'string') throw new TypeError('kivbcd: the data is a string');
}

// Format codes of the label library (label::Format), looked up as own
// properties only: 'toString' or '__proto__' is no format.
const FORMATS = new Map([['png', 0], ['svg', 1], ['pdf', 2], ['pbm', 3], ['zpl', 4], ['epl', 5],
  ['tspl', 6], ['escpos', 7]]);

function make(format, symbology, data, options) {
  checkArguments(symbology, data);
  putOptions(options);
  const [s, d] = putStrings(symbology, data);
  const status = module()._kv_make(format, s, d);
  const a = answer();
  if (status !== 0) throw answerError(a, undefined);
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
  return decodeBytes(make(FORMATS.get('svg'), symbology, data, options));
}

/** The label as a 1-bit PNG, one pixel a dot (times `scale`), with its resolution. */
export function toPNG(symbology, data, options) {
  return copyBytes(make(FORMATS.get('png'), symbology, data, options));
}

/** The label as PBM (P4), one pixel a dot (times `scale`). */
export function toPBM(symbology, data, options) {
  return copyBytes(make(FORMATS.get('pbm'), symbology, data, options));
}

/** The label as a ZPL II job (text), at the print options given (label, origin, copies, ...). */
export function toZPL(symbology, data, options) {
  return decodeBytes(make(FORMATS.get('zpl'), symbology, data, options));
}

/**
 * The label in any format this build writes ("png", "svg", "pbm", and the
 * printer languages where the label library has them), as bytes.
 */
export function write(format, symbology, data, options) {
  if (typeof format !== 'string') throw new TypeError('kivbcd: the format is a name such as "png"');
  const code = FORMATS.get(format);
  if (code === undefined) {
    throw new KivbcdError(`unknown format "${format}"; the formats are ${[...FORMATS.keys()].join(', ')}`,
      'option', 0);
  }
  return copyBytes(make(code, symbology, data, options));
}

/** The formats this build writes. */
export function formats() {
  const m = module();
  return [...FORMATS.keys()].filter((f) => m._kv_can_write(FORMATS.get(f)) === 1);
}

/**
 * The label library's verdict on the request, drawing nothing: `ok`, or
 * the refusal's `kind`, `message`, `position` (the data character at fault,
 * from 1; 0 when none) and `option`. The same checks as render() and the
 * writers, for a page that checks as the user types.
 */
export function check(symbology, data, options) {
  try {
    make(-2, symbology, data, options);
    return { ok: true, kind: null, message: '', position: 0, option: null };
  } catch (error) {
    if (!(error instanceof KivbcdError)) throw error;
    return { ok: false, kind: error.kind, message: error.message, position: error.position, option: error.option };
  }
}

/**
 * The symbology's own name for a name as people type it ("EAN-13", "UPC-A",
 * "gs1_128" ...), or null when the library knows no such name.
 */
export function symbologyName(name) {
  if (typeof name !== 'string') throw new TypeError('kivbcd: the symbology is a name such as "ean13"');
  const [size] = putStrings(name);
  const index = module()._kv_symbology(size);
  return index < 0 ? null : symbologyList[index].name;
}

/** The label library's option table: JavaScript name, type, values, formats, symbologies, default, help. */
export function options() {
  module();
  return optionTable;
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
  if (typeof protocol !== 'string') {
    throw new TypeError('kivbcd: the protocol is a code of protocols or a symbology name such as "ean13"');
  }
  const [size] = putStrings(protocol);
  const code = module()._kv_protocol(size);
  if (code >= 0) return code;
  const [again] = putStrings(protocol);
  module()._kv_symbology(again);
  throw answerError(answer(), undefined);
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
 * The record's own filter, not the label's check: the characters of
 * `input` that the symbology (a name or a protocol code) accepts into the
 * core's record, as Bcd_CheckData finds them. The record holds the data
 * the core encodes, so `checkLength` counts what the record holds (EAN-13
 * 12 digits, its check digit computed; 'isbn' is the EAN-13 record, so an
 * ISBN-10's X is no record character); render() takes the forms people
 * type (a check digit given, ISBN-10, the GS1 form), and check() is its
 * verdict. So: `accepted` holds them in order and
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
  heap.fill(0, out, out + bytes.length + 1);
  const ok = m._Bcd_CheckData(code, at, out, checkLength ? 1 : 0, markerStyle) === 1;
  const accepted = heap.subarray(out, heap.indexOf(0, out));
  return { ok: ok && bytes.length === input.length, accepted: fromLatin1(accepted) };
}

/** The shortest and longest data length of a base protocol, or null for other codes. */
export function protocolLimit(protocol) {
  const code = protocolOf(protocol);
  const m = module();
  const at = m._kv_request(8);
  m.HEAPU8.fill(0, at, at + 8);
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
  // The record's slots start at 0, whatever an earlier call left there.
  m.HEAPU8.fill(0, at, at + 40);
  const ok = m._Bcd_GetControlParam(code, at) === 1;
  return ok ? Array.from(m.HEAP32.subarray(at >> 2, (at >> 2) + 10)) : null;
}
