// A 1-bit greyscale PNG made from the label library's PBM, with the same
// chunks as the library's own PNG writer (IHDR, pHYs, IDAT, IEND).
//
// The WebAssembly build has no zlib, and neither platform deflate will do:
// CompressionStream is asynchronous, and node:zlib is Node's alone. So the
// deflate stream is made here, and made for what a label is: most rows
// repeat the row above (the bars), and the rest are runs of one byte (white
// margins, wide bars) or short stretches of text. Each byte starts a match
// with the row above or a run of the byte before, whichever is longer, or
// goes out as a literal; the codes are deflate's fixed Huffman codes, so no
// code table is built or sent. An EAN-13 label comes out at about one and
// a half times the size of zlib's default level (873 bytes against 604),
// still a small fraction of the 10.6 KB of its rows.

// ------------------------------------------------------------------ deflate's fixed codes

// A code of `length` bits in the order the bit writer sends them: deflate
// packs bits from the lowest, but Huffman codes go out from their top bit.
function reversed(code, length) {
  let r = 0;
  for (let i = 0; i < length; ++i) r |= ((code >> i) & 1) << (length - 1 - i);
  return r;
}

// Literal/length symbols 0-287: 0-143 8 bits from 0x30, 144-255 9 bits
// from 0x190, 256-279 7 bits from 0, 280-287 8 bits from 0xC0.
const LITERAL_CODE = new Uint16Array(288);
const LITERAL_LENGTH = new Uint8Array(288);
for (let s = 0; s < 288; ++s) {
  const [base, first, bits] = s < 144 ? [0x30, 0, 8] : s < 256 ? [0x190, 144, 9]
    : s < 280 ? [0, 256, 7] : [0xc0, 280, 8];
  LITERAL_LENGTH[s] = bits;
  LITERAL_CODE[s] = reversed(base + s - first, bits);
}

// Match lengths 3-258: symbols 257-285, each a base length and extra bits.
const LENGTH_BASE = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67,
  83, 99, 115, 131, 163, 195, 227, 258];
const LENGTH_EXTRA = [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5,
  5, 5, 5, 0];
// Distances 1-32768: codes 0-29 (5 bits each), a base distance and extra bits.
const DISTANCE_BASE = [1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513,
  769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577];
const DISTANCE_EXTRA = [0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10,
  11, 11, 12, 12, 13, 13];
const MIN_MATCH = 3, MAX_MATCH = 258, WINDOW = 32768;

// For each match length, its symbol's index in LENGTH_BASE.
const LENGTH_INDEX = new Uint8Array(MAX_MATCH + 1);
for (let i = 0, length = MIN_MATCH; length <= MAX_MATCH; ++length) {
  while (i + 1 < LENGTH_BASE.length && LENGTH_BASE[i + 1] <= length) ++i;
  LENGTH_INDEX[length] = i;
}

function distanceIndex(distance) {
  let i = DISTANCE_BASE.length - 1;
  while (DISTANCE_BASE[i] > distance) --i;
  return i;
}

// The zlib stream (header, one fixed-code block, Adler-32) of `data`, whose
// rows are `rowBytes` long.
function zlibRows(data, rowBytes) {
  // At most 9 bits a byte (a literal above 143; a match costs less a byte).
  const out = new Uint8Array(2 + Math.ceil((data.length * 9) / 8) + 16);
  out[0] = 0x78;  // deflate, a 32 KB window
  out[1] = 0x01;  // no dictionary, the fastest level; 0x7801 is a multiple of 31
  let at = 2;
  let bits = 0;   // pending bits, lowest first
  let count = 0;  // how many
  const put = (value, length) => {
    bits |= value << count;
    count += length;
    while (count >= 8) {
      out[at++] = bits & 0xff;
      bits >>>= 8;
      count -= 8;
    }
  };
  const putMatch = (length, distanceCode, distanceExtra, distanceBits) => {
    const li = LENGTH_INDEX[length];
    put(LITERAL_CODE[257 + li], LITERAL_LENGTH[257 + li]);
    if (LENGTH_EXTRA[li] > 0) put(length - LENGTH_BASE[li], LENGTH_EXTRA[li]);
    put(distanceCode, 5);
    if (distanceBits > 0) put(distanceExtra, distanceBits);
  };

  put(1, 1);  // the last block
  put(1, 2);  // fixed codes

  // The two distances a label's matches use, coded once.
  const up = rowBytes <= WINDOW ? rowBytes : 0;
  const upIndex = up > 0 ? distanceIndex(up) : 0;
  const upCode = reversed(upIndex, 5);
  const upExtra = up - DISTANCE_BASE[upIndex];
  const runCode = reversed(0, 5);

  const n = data.length;
  for (let i = 0; i < n;) {
    const most = Math.min(MAX_MATCH, n - i);
    let upLength = 0;
    if (up > 0 && i >= up) {
      while (upLength < most && data[i + upLength] === data[i + upLength - up]) ++upLength;
    }
    let runLength = 0;
    if (i >= 1 && upLength < most) {
      const byte = data[i - 1];
      while (runLength < most && data[i + runLength] === byte) ++runLength;
    }
    if (upLength >= MIN_MATCH && upLength >= runLength) {
      putMatch(upLength, upCode, upExtra, DISTANCE_EXTRA[upIndex]);
      i += upLength;
    } else if (runLength >= MIN_MATCH) {
      putMatch(runLength, runCode, 0, 0);
      i += runLength;
    } else {
      put(LITERAL_CODE[data[i]], LITERAL_LENGTH[data[i]]);
      ++i;
    }
  }
  put(LITERAL_CODE[256], LITERAL_LENGTH[256]);  // the end of the block
  if (count > 0) put(0, 8 - count);

  const adler = adler32(data);
  out[at++] = adler >>> 24;
  out[at++] = (adler >>> 16) & 0xff;
  out[at++] = (adler >>> 8) & 0xff;
  out[at++] = adler & 0xff;
  return out.subarray(0, at);
}

function adler32(data) {
  let a = 1, b = 0;
  // 5552 bytes is the most that can be summed before b passes 2^32.
  for (let i = 0; i < data.length;) {
    const end = Math.min(i + 5552, data.length);
    for (; i < end; ++i) {
      a += data[i];
      b += a;
    }
    a %= 65521;
    b %= 65521;
  }
  return ((b << 16) | a) >>> 0;
}

// ------------------------------------------------------------------ chunks

const CRC_TABLE = new Int32Array(256);
for (let n = 0; n < 256; ++n) {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  CRC_TABLE[n] = c;
}

function crc32(bytes, start, end) {
  let c = -1;
  for (let i = start; i < end; ++i) c = CRC_TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}

const SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const INCHES_PER_METRE = 1 / 0.0254;

function chunkWriter(size) {
  const out = new Uint8Array(size);
  const view = new DataView(out.buffer);
  out.set(SIGNATURE, 0);
  let at = SIGNATURE.length;
  return {
    chunk(type, body) {
      view.setUint32(at, body.length);
      for (let i = 0; i < 4; ++i) out[at + 4 + i] = type.charCodeAt(i);
      out.set(body, at + 8);
      view.setUint32(at + 8 + body.length, crc32(out, at + 4, at + 8 + body.length));
      at += 12 + body.length;
    },
    bytes: () => out.subarray(0, at),
  };
}

// ------------------------------------------------------------------ PNG

// Width and height from a P4 header ("P4\n<width> <height>\n"), and where
// the rows start.
function pbmHeader(pbm) {
  const numbers = [];
  let at = 2;
  while (numbers.length < 2) {
    while (pbm[at] === 0x20 || pbm[at] === 0x0a) ++at;
    let value = 0;
    while (pbm[at] >= 0x30 && pbm[at] <= 0x39) value = value * 10 + pbm[at++] - 0x30;
    numbers.push(value);
  }
  return { width: numbers[0], height: numbers[1], start: at + 1 };
}

/**
 * The PNG of a P4 PBM: one bit a pixel, 0 black as greyscale has it (PBM's
 * 1 dark turned over), and `pixelsPerInch` in its pHYs chunk.
 */
export function pngFromPbm(pbm, pixelsPerInch) {
  const { width, height, start } = pbmHeader(pbm);
  const rowBytes = (width + 7) >> 3;
  // Each row behind its filter byte 0 (none).
  const rows = new Uint8Array((rowBytes + 1) * height);
  for (let y = 0, from = start, to = 0; y < height; ++y) {
    rows[to++] = 0;
    for (let x = 0; x < rowBytes; ++x) rows[to++] = ~pbm[from++];
  }
  const idat = zlibRows(rows, rowBytes + 1);

  const header = new Uint8Array(13);
  const h = new DataView(header.buffer);
  h.setUint32(0, width);
  h.setUint32(4, height);
  header.set([1, 0, 0, 0, 0], 8);  // 1 bit, greyscale, deflate, no filter, no interlace
  const resolution = new Uint8Array(9);
  const r = new DataView(resolution.buffer);
  const perMetre = Math.round(pixelsPerInch * INCHES_PER_METRE);
  r.setUint32(0, perMetre);
  r.setUint32(4, perMetre);
  resolution[8] = 1;  // the unit is the metre

  const png = chunkWriter(SIGNATURE.length + 4 * 12 + header.length + resolution.length + idat.length);
  png.chunk('IHDR', header);
  png.chunk('pHYs', resolution);
  png.chunk('IDAT', idat);
  png.chunk('IEND', new Uint8Array(0));
  return png.bytes();
}
