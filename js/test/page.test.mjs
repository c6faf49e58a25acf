// The web page in Debian's Chromium, headless, served as static files from
// 127.0.0.1: typing with refused characters, a change of symbology, the
// query-string link; every drawn label taken as a screenshot and read by zbar.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';
import { after, before, test } from 'node:test';
import puppeteer from 'puppeteer-core';

import { root, scratch, zbar, zxing } from './support.mjs';

const web = join(root, 'web');
const TYPES = {
  '.html': 'text/html', '.mjs': 'text/javascript', '.js': 'text/javascript',
  '.css': 'text/css', '.wasm': 'application/wasm',
};

let server, browser, base, dir;

before(async () => {
  server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(web, path.endsWith('/') ? `${path}index.html` : path);
    try {
      const body = readFileSync(file);
      response.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}/`;
  const chromium = process.env.CHROMIUM ?? execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
  // Chromium's sandbox refuses to run as root.
  const args = process.getuid?.() === 0 ? ['--no-sandbox'] : [];
  browser = await puppeteer.launch({ executablePath: chromium, headless: 'new', args });
  dir = scratch();
});

after(async () => {
  await browser?.close();
  server?.close();
  dir?.remove();
});

async function open(query = '') {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 900, deviceScaleFactor: 1 });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${base}index.html${query}`);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 10000 });
  page.errors = errors;
  return page;
}

let shots = 0;
// The dot-for-dot view as the screen shows it, written to a file.
async function screenshot(page) {
  const file = dir.path(`shot-${++shots}.png`);
  writeFileSync(file, await (await page.$('#dots')).screenshot());
  return file;
}

async function retype(page, text) {
  await page.click('#data', { clickCount: 3 });
  await page.keyboard.press('Backspace');
  await page.type('#data', text);
}

// The label library's own message for data it refuses.
async function refusal(symbology, data) {
  const kivbcd = await import('../index.mjs');
  await kivbcd.ready;
  try {
    kivbcd.render(symbology, data);
  } catch (error) {
    return error.message;
  }
  assert.fail(`${symbology} ${data} was not refused`);
}

const value = (page, selector) => page.$eval(selector, (e) => e.value);
const text = (page, selector) => page.$eval(selector, (e) => e.textContent);

test('the query-string link draws its label', async () => {
  const page = await open('?symbology=ean13&data=400638133393');
  assert.equal(await value(page, '#symbology'), 'ean13');
  assert.equal(await value(page, '#data'), '400638133393');
  const shot = await screenshot(page);
  assert.deepEqual(zbar(shot), ['EAN-13:4006381333931']);
  assert.deepEqual(zxing([shot]), [['EAN13:4006381333931']]);
  // The printed view is the label's size in inches at its dpi.
  const [width, cssPixels] = await page.$eval('#printed', (c) => [c.width, c.getBoundingClientRect().width]);
  assert.equal(width, 339);
  assert.ok(Math.abs(cssPixels - (339 / 203) * 96) < 0.5, `${cssPixels} CSS pixels`);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('typing: refused characters do not appear and the reason is shown', async () => {
  const page = await open('?symbology=ean13&data=');
  await retype(page, '4006a');
  assert.equal(await value(page, '#data'), '4006');
  assert.equal(await text(page, '#refused'), await refusal('ean13', '4006a'));
  assert.match(await text(page, '#refused'), /^'a' at position 5 is not accepted; ean13 takes the digits 0-9/);
  // The next character taken clears the reason.
  await page.type('#data', '38133393');
  assert.equal(await value(page, '#data'), '400638133393');
  assert.equal(await text(page, '#refused'), '');
  assert.deepEqual(zbar(await screenshot(page)), ['EAN-13:4006381333931']);
  // The page's link now holds the data.
  assert.match(await page.$eval('#link', (a) => a.getAttribute('href')), /[?&]data=400638133393(&|$)/);
  await page.close();
});

test('another symbology, its data typed, its options', async () => {
  const page = await open('?symbology=ean13&data=400638133393');
  await page.select('#symbology', 'code128');
  await retype(page, 'AB-1234-cdEF-5678-gh');
  assert.deepEqual(zbar(await screenshot(page)), ['CODE-128:AB-1234-cdEF-5678-gh']);

  await page.select('#symbology', 'code39');
  await retype(page, 'code 39~');  // lower case is read as upper case; ~ is refused
  assert.equal(await value(page, '#data'), 'CODE 39');
  assert.equal(await text(page, '#refused'), await refusal('code39', 'CODE 39~'));
  assert.match(await text(page, '#refused'), /^'~' at position 8 is not accepted/);
  // A wider narrow element and a 2:1 ratio.
  await page.$eval('#narrow', (e) => { e.value = '4'; e.dispatchEvent(new Event('input')); });
  await page.select('#ratio', '2:1');
  assert.deepEqual(zbar(await screenshot(page)), ['CODE-39:CODE 39']);
  const link = await page.$eval('#link', (a) => a.getAttribute('href'));
  assert.match(link, /symbology=code39/);
  assert.match(link, /narrow=4/);
  assert.match(link, /ratio=2%3A1/);

  // The link opens the same label.
  const again = await open(link);
  assert.deepEqual(zbar(await screenshot(again)), ['CODE-39:CODE 39']);
  assert.equal(await again.$eval('#dots', (c) => c.width), await page.$eval('#dots', (c) => c.width));
  await again.close();
  await page.close();
});

test('an incomplete symbol says what is missing and draws nothing', async () => {
  const page = await open('?symbology=ean13&data=4006');
  assert.equal(await text(page, '#status'), await refusal('ean13', '4006'));
  assert.match(await text(page, '#status'), /^4 characters given/);
  assert.equal(await page.$eval('#dots', (c) => c.width), 0);
  assert.equal(await page.$eval('#download-png', (a) => a.getAttribute('aria-disabled')), 'true');
  await page.close();
});

// ISBN-10's check character X is no EAN-13 digit for the record, but the
// label library takes it there.
test('a character the record refuses but the symbology takes stays', async () => {
  const page = await open('?symbology=isbn&data=');
  await retype(page, '080442957X');
  assert.equal(await value(page, '#data'), '080442957X');
  assert.equal(await text(page, '#refused'), '');
  assert.deepEqual(zbar(await screenshot(page)), ['EAN-13:9780804429573']);
  await page.close();
});

test('the downloads are the package\'s files', async () => {
  const page = await open('?symbology=ean13&data=400638133393');
  const fetched = await page.evaluate(async () => {
    const out = {};
    for (const format of ['png', 'svg', 'zpl']) {
      const a = document.getElementById(`download-${format}`);
      const bytes = new Uint8Array(await (await fetch(a.href)).arrayBuffer());
      out[format] = { name: a.download, bytes: Array.from(bytes) };
    }
    return out;
  });
  const kivbcd = await import('../index.mjs');
  await kivbcd.ready;
  assert.equal(fetched.png.name, 'ean13-400638133393.png');
  assert.deepEqual(Uint8Array.from(fetched.png.bytes), kivbcd.toPNG('ean13', '400638133393', { dpi: 203, text: true }));
  assert.equal(Buffer.from(fetched.svg.bytes).toString(), kivbcd.toSVG('ean13', '400638133393'));
  assert.deepEqual(Uint8Array.from(fetched.zpl.bytes), kivbcd.write('zpl', 'ean13', '400638133393'));
  await page.close();
});
