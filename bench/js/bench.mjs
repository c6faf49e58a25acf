// The npm package against the two most used JavaScript barcode generators,
// side by side in one run: an SVG string and PNG bytes of EAN-13
// 400638133393 and Code 128 AB-1234-cdEF-5678-gh, each at its defaults
// (and the SVG once more without the human-readable text).
//
//   npm --prefix js run build && (cd bench/js && npm ci && node bench.mjs)
//
// Every contender's batch of a case runs in turn, round after round, and
// the table takes each one's fastest batch, so that the ratios of one run
// hold while the load of a shared machine drifts. JsBarcode draws into an
// xmldom document (its way in Node) and has no PNG of its own there;
// bwip-js's PNG comes through its promise (it deflates with node:zlib's
// stream), awaited call by call.
import { DOMImplementation, XMLSerializer } from '@xmldom/xmldom';
import bwipjs from 'bwip-js';
import JsBarcode from 'jsbarcode';

import * as kivbcd from '../../js/index.mjs';

await kivbcd.ready;

const ROUNDS = 7;
const BATCH_MS = 40;

const serializer = new XMLSerializer();
const xml = new DOMImplementation().createDocument('http://www.w3.org/1999/xhtml', 'html', null);

function jsBarcodeSvg(format, data, displayValue = true) {
  const svg = xml.createElementNS('http://www.w3.org/2000/svg', 'svg');
  JsBarcode(svg, data, { format, xmlDocument: xml, displayValue });
  return serializer.serializeToString(svg);
}

const SYMBOLS = [
  { name: 'EAN-13', kivbcd: 'ean13', jsbarcode: 'EAN13', bwip: 'ean13', data: '400638133393' },
  { name: 'Code 128', kivbcd: 'code128', jsbarcode: 'CODE128', bwip: 'code128', data: 'AB-1234-cdEF-5678-gh' },
];

const CASES = SYMBOLS.flatMap((s) => [
  {
    job: `${s.name} SVG string`,
    kivbcd: () => kivbcd.toSVG(s.kivbcd, s.data),
    jsbarcode: () => jsBarcodeSvg(s.jsbarcode, s.data),
    bwip: () => bwipjs.toSVG({ bcid: s.bwip, text: s.data, includetext: true }),
  },
  {
    job: `${s.name} SVG string, no text`,
    kivbcd: () => kivbcd.toSVG(s.kivbcd, s.data, { text: false }),
    jsbarcode: () => jsBarcodeSvg(s.jsbarcode, s.data, false),
    bwip: () => bwipjs.toSVG({ bcid: s.bwip, text: s.data }),
  },
  {
    job: `${s.name} PNG bytes`,
    kivbcd: () => kivbcd.toPNG(s.kivbcd, s.data),
    bwip: () => bwipjs.toBuffer({ bcid: s.bwip, text: s.data, includetext: true }),
    async: new Set(['bwip']),
  },
]);

// Microseconds a call over one batch of `count` calls.
async function batch(fn, isAsync, count) {
  const start = process.hrtime.bigint();
  if (isAsync) {
    for (let i = 0; i < count; ++i) await fn();
  } else {
    for (let i = 0; i < count; ++i) fn();
  }
  return Number(process.hrtime.bigint() - start) / 1000 / count;
}

const PEERS = ['kivbcd', 'jsbarcode', 'bwip'];
const rows = [];
for (const c of CASES) {
  const contenders = PEERS.filter((p) => c[p]);
  const counts = {};
  const best = {};
  for (const p of contenders) {
    const isAsync = c.async?.has(p) ?? false;
    await batch(c[p], isAsync, 20);  // warm up
    const once = await batch(c[p], isAsync, 20);
    counts[p] = Math.max(5, Math.round((BATCH_MS * 1000) / once));
    best[p] = Infinity;
  }
  for (let round = 0; round < ROUNDS; ++round) {
    for (const p of contenders) {
      best[p] = Math.min(best[p], await batch(c[p], c.async?.has(p) ?? false, counts[p]));
    }
  }
  rows.push({ job: c.job, ...best });
}

const us = (v) => (v === undefined ? '-' : v < 10 ? v.toFixed(2) : v < 100 ? v.toFixed(1) : v.toFixed(0));
const ratio = (peer, ours) => (peer === undefined ? '-' : `${(peer / ours).toFixed(1)}`);
console.log(`Node ${process.versions.node}, fastest of ${ROUNDS} rounds, µs a call\n`);
console.log('| job | kivbcd | JsBarcode 3.12.3 | bwip-js 4.11.4 | JsBarcode / kivbcd | bwip-js / kivbcd |');
console.log('|---|---:|---:|---:|---:|---:|');
for (const r of rows) {
  console.log(`| ${r.job} | ${us(r.kivbcd)} | ${us(r.jsbarcode)} | ${us(r.bwip)} | ` +
    `${ratio(r.jsbarcode, r.kivbcd)} | ${ratio(r.bwip, r.kivbcd)} |`);
}
