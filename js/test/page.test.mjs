// The web page in Debian's Chromium, headless, served as static files from
// 127.0.0.1: typing with refused characters, a change of symbology, the
// query-string link; every drawn label taken as a screenshot and read by zbar,
// the printed-size view read from its canvas at device pixel ratios 1 and 2;
// the page as it is before the build and opened as a file; names, a narrow
// screen and what assistive technology is told.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';
import puppeteer from 'puppeteer-core';

import { labelCoverage, readBrowserPng, root, scratch, zbar, zxing } from './support.mjs';

const web = join(root, 'web');
const TYPES = {
  '.html': 'text/html', '.mjs': 'text/javascript', '.js': 'text/javascript',
  '.css': 'text/css', '.wasm': 'application/wasm',
};

let server, browser, base, dir;

before(async () => {
  server = createServer((request, response) => {
    let path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    // /unbuilt/: the page as it is before the build has made web/kivbcd/;
    // /no-wasm/: the build's module without its WebAssembly file.
    const missing = path.startsWith('/unbuilt/kivbcd/') || path === '/no-wasm/kivbcd/dist/kivbcd_wasm.wasm';
    path = path.replace(/^\/(unbuilt|no-wasm)\//, '/');
    const file = join(web, path.endsWith('/') ? `${path}index.html` : path);
    try {
      if (missing) throw new Error('not there');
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

async function open(query = '', { width = 1000, deviceScaleFactor = 1, url = `${base}index.html${query}`,
  ready = 'true' } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height: 900, deviceScaleFactor });
  const errors = [];
  const failed = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('response', (response) => { if (response.status() >= 400) failed.push(response.url()); });
  await page.goto(url);
  await page.waitForSelector(`body[data-ready="${ready}"]`, { timeout: 10000 });
  page.errors = errors;
  page.failed = failed;
  return page;
}

let shots = 0;
// The printed-size view: its canvas as a PNG file and its size on the screen.
async function printed(page) {
  await page.waitForSelector('#printed[data-drawn]', { timeout: 10000 });
  const view = await page.$eval('#printed', (c) => {
    const box = c.getBoundingClientRect();
    return { url: c.toDataURL('image/png'), width: c.width, height: c.height, cssWidth: box.width,
      cssHeight: box.height, ratio: window.devicePixelRatio, scale: document.getElementById('printed-scale').textContent };
  });
  view.bytes = new Uint8Array(Buffer.from(view.url.split(',')[1], 'base64'));
  view.file = dir.path(`printed-${++shots}.png`);
  writeFileSync(view.file, view.bytes);
  return view;
}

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
  const { cssWidth } = await printed(page);
  assert.ok(Math.abs(cssWidth - (339 / 203) * 96) < 0.5, `${cssWidth} CSS pixels`);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('typing: the data stays as typed, the reason and position are shown, nothing is drawn', async () => {
  const page = await open('?symbology=ean13&data=');
  await retype(page, '4006a');
  assert.equal(await value(page, '#data'), '4006a');
  assert.equal(await text(page, '#refused'), await refusal('ean13', '4006a'));
  assert.match(await text(page, '#refused'), /^'a' at position 5 is not accepted; ean13 takes the digits 0-9/);
  assert.equal(await page.$eval('#refused', (e) => e.dataset.position), '5');
  assert.equal(await page.$eval('#dots', (c) => c.width), 0);
  // Taken out again, the rest typed: the reason goes and the label is drawn.
  await page.keyboard.press('Backspace');
  await page.type('#data', '38133393');
  assert.equal(await value(page, '#data'), '400638133393');
  assert.equal(await text(page, '#refused'), '');
  assert.deepEqual(zbar(await screenshot(page)), ['EAN-13:4006381333931']);
  // The page's link now holds the data.
  assert.match(await page.$eval('#link', (a) => a.getAttribute('href')), /[?&]data=400638133393(&|$)/);
  await page.close();
});

test('a link: its symbology by any name, its data kept as written', async () => {
  const page = await open('?symbology=ean13&data=40a0638133393');
  assert.equal(await value(page, '#data'), '40a0638133393');
  assert.match(await text(page, '#refused'), /^'a' at position 3 is not accepted/);
  assert.equal(await page.$eval('#dots', (c) => c.width), 0);
  await page.close();
  for (const name of ['gs1-128', 'GS1-128', 'gs1_128', 'ucc128']) {
    const gs1 = await open(`?symbology=${name}&data=${encodeURIComponent('(01)09501101530003')}`);
    assert.equal(await value(gs1, '#symbology'), 'ean128', name);
    assert.equal(await value(gs1, '#data'), '(01)09501101530003', name);
    assert.deepEqual(zbar(await screenshot(gs1)), ['CODE-128:0109501101530003'], name);
    await gs1.close();
  }
  const unknown = await open('?symbology=qr&data=4006381333931');
  assert.match(await text(unknown, '#status'), /^unknown symbology 'qr'; the symbologies are /);
  assert.equal(await value(unknown, '#data'), '4006381333931');
  await unknown.close();
});

test('another symbology keeps the data as typed', async () => {
  const page = await open(`?symbology=ean128&data=${encodeURIComponent('(01)09501101530003')}`);
  await page.select('#symbology', 'code128');
  assert.equal(await value(page, '#data'), '(01)09501101530003');
  await page.select('#symbology', 'ean128');
  assert.equal(await value(page, '#data'), '(01)09501101530003');
  await retype(page, 'caf\u00e9xy');
  await page.select('#symbology', 'code39');
  assert.equal(await value(page, '#data'), 'caf\u00e9xy');
  assert.match(await text(page, '#refused'), /at character 4/);
  assert.equal(await page.$eval('#refused', (e) => e.dataset.position), '4');
  assert.equal(await page.$eval('#dots', (c) => c.width), 0);
  await page.close();
});

test('another symbology, its data typed, its options', async () => {
  const page = await open('?symbology=ean13&data=400638133393');
  await page.select('#symbology', 'code128');
  await retype(page, 'AB-1234-cdEF-5678-gh');
  assert.deepEqual(zbar(await screenshot(page)), ['CODE-128:AB-1234-cdEF-5678-gh']);

  await page.select('#symbology', 'code39');
  await retype(page, 'code 39~');  // lower case is read as upper case; ~ is refused
  assert.equal(await value(page, '#data'), 'code 39~');
  assert.equal(await text(page, '#refused'), await refusal('code39', 'code 39~'));
  assert.match(await text(page, '#refused'), /^'~' at position 8 is not accepted/);
  await page.keyboard.press('Backspace');
  assert.equal(await text(page, '#refused'), '');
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

// At a device pixel ratio of 1 a dot of a 203-dpi label is 0.47 pixels: the
// dots scaled down to that were dropped and merged (EAN-13's 006381 showed as
// 006321). The view is drawn from the label's outlines, the SVG, into a
// canvas of whole device pixels shown one to one.
test('the printed-size view: read back at pixel ratios 1 and 2, its pixels the label\'s at its scale', async () => {
  const kivbcd = await import('../index.mjs');
  await kivbcd.ready;
  const cases = [
    ['ean13', '400638133393', 'EAN-13:4006381333931', 'EAN13:4006381333931'],
    ['itf', '1234567', 'I2/5:01234567', 'ITF:01234567'],
    ['code128', 'AB-1234-cdEF-5678-gh', 'CODE-128:AB-1234-cdEF-5678-gh', 'Code128:AB-1234-cdEF-5678-gh'],
  ];
  for (const ratio of [1, 2]) {
    for (const [symbology, data, byZbar, byZxing] of cases) {
      const where = `${symbology} at pixel ratio ${ratio}`;
      const page = await open(`?symbology=${symbology}&data=${data}`, { deviceScaleFactor: ratio });
      const view = await printed(page);
      await page.close();
      const label = kivbcd.render(symbology, data);
      assert.equal(view.width, Math.round((label.width / label.dpi) * 96 * ratio), where);
      assert.equal(view.height, Math.round((label.height / label.dpi) * 96 * ratio), where);
      assert.equal(view.cssWidth * ratio, view.width, where);
      assert.equal(view.cssHeight * ratio, view.height, where);
      const scale = view.width / label.width;
      assert.equal(view.scale, `(${scale.toFixed(2)} screen pixels a dot)`, where);

      assert.deepEqual(zbar(view.file), [byZbar], where);
      // zxing-cpp 1.4 reads no EAN-13 or Code 128 of 1.4 pixels a module.
      if (ratio === 2 || symbology === 'itf') assert.deepEqual(zxing([view.file]), [[byZxing]], where);

      // Each pixel holds the dark share of the dots under it (0.47 or 0.95
      // pixels a dot here). Where rows of bars alone are (the longest run of
      // equal rows of dots) every pixel comes within 0.1 of it; elsewhere
      // the digits' outlines and their dots differ at the edges, so there
      // the average comes within 0.08 (0.01 to 0.05 measured).
      const row = (y) => label.bits.subarray(y * label.stride, (y + 1) * label.stride).join();
      let bars = [0, 0];
      for (let y = 0, start = 0; y <= label.height; ++y) {
        if (y === label.height || row(y) !== row(start)) {
          if (y - start > bars[1] - bars[0]) bars = [start, y];
          start = y;
        }
      }
      const picture = readBrowserPng(view.bytes);
      const coverage = labelCoverage(label, scale);
      let worstInBars = 0, rest = 0, restPixels = 0;
      for (let y = 0; y < picture.height; ++y) {
        const inBars = y / scale >= bars[0] && (y + 1) / scale <= bars[1];
        for (let x = 0; x < picture.width; ++x) {
          const off = Math.abs(picture.darkness(x, y) - coverage(x, y));
          if (inBars) worstInBars = Math.max(worstInBars, off);
          else { rest += off; ++restPixels; }
        }
      }
      assert.ok(worstInBars <= 0.1, `${where}: a pixel among the bars off by ${worstInBars.toFixed(2)}`);
      assert.ok(rest / restPixels <= 0.08, `${where}: the rest off by ${(rest / restPixels).toFixed(3)} on average`);
    }
  }
});

test('before the build, or opened as a file, the page says why nothing works and how to mend it', async () => {
  const build = 'beside this page is missing: the build makes it\\. In the repository run ' +
    'npm --prefix js ci && npm --prefix js run build, then reload';
  const cases = [
    [`${base}unbuilt/index.html`, new RegExp(`did not load\\. kivbcd/index\\.mjs ${build}`)],
    [`${base}no-wasm/index.html`, new RegExp(`did not load\\. kivbcd/dist/kivbcd_wasm\\.wasm ${build}`)],
    [pathToFileURL(join(web, 'index.html')).href, new RegExp('did not load\\. Browsers do not run JavaScript ' +
      'modules from a page opened as a file\\. Serve the folder web/ over HTTP, e\\.g\\. python3 -m http\\.server -d web')],
  ];
  for (const [url, why] of cases) {
    const page = await open('', { url, ready: 'failed' });
    assert.match(await text(page, '#not-loaded'), why, url);
    assert.equal(await page.$eval('#not-loaded', (e) => e.getAttribute('role')), 'alert');
    // The form that cannot work is not shown.
    assert.equal(await page.$eval('#settings', (e) => getComputedStyle(e).display), 'none', url);
    await page.close();
  }
});

test('the symbologies by the names people know, the codes as values; each opens with a sample', async () => {
  const page = await open();
  const options = await page.$$eval('#symbology option', (all) => all.map((o) => [o.value, o.textContent]));
  await page.close();
  const kivbcd = await import('../index.mjs');
  await kivbcd.ready;
  assert.deepEqual(options.map(([value]) => value), kivbcd.symbologies().map((s) => s.name));
  const names = Object.fromEntries(options);
  assert.deepEqual(
    [names.ean13, names.upca, names.code128, names.ean128, names.itf, names['itf-sum'], names['ean13+2'], names.isbn],
    ['EAN-13', 'UPC-A', 'Code 128', 'GS1-128', 'Interleaved 2 of 5', 'ITF with digit-sum check',
      'EAN-13 + 2-digit add-on', 'ISBN (EAN-13)']);
  for (const [code, name] of options) assert.notEqual(name, code);

  // Each opens with its sample drawn: no message, a label, the name in the hint.
  for (const [code, name] of options) {
    const one = await open(`?symbology=${encodeURIComponent(code)}`);
    assert.notEqual(await value(one, '#data'), '', code);
    assert.equal(await text(one, '#status'), '', code);
    assert.ok(await one.$eval('#dots', (c) => c.width) > 0, code);
    assert.ok((await text(one, '#takes')).startsWith(`${name}: `), code);
    await one.close();
  }
  // An empty field says nothing: there is nothing to draw yet.
  const empty = await open('?symbology=isbn&data=');
  assert.equal(await text(empty, '#status'), '');
  assert.equal(await empty.$eval('#dots', (c) => c.width), 0);
  await empty.close();
});

test('an empty DPI takes the default, as an empty width does', async () => {
  const page = await open('?symbology=ean13&data=400638133393');
  for (const field of ['#dpi', '#narrow']) {
    await page.$eval(field, (e) => { e.value = ''; e.dispatchEvent(new Event('input')); });
    assert.equal(await text(page, '#status'), '', field);
    assert.equal(await page.$eval('#dots', (c) => c.width), 339, field);
    assert.deepEqual(zbar(await screenshot(page)), ['EAN-13:4006381333931'], field);
  }
  assert.equal((await printed(page)).width, Math.round((339 / 203) * 96));
  await page.close();
});

test('a load asks for nothing that is not there (the icon is in the page)', async () => {
  const page = await open('?symbology=ean13&data=400638133393');
  // Chromium asks for the icon after the load; give it the time.
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.deepEqual(page.failed, []);
  assert.match(await page.$eval('link[rel="icon"]', (l) => l.href), /^data:/);
  await page.close();
});

test('on a 390-pixel screen a 30-character Code 128 scrolls within its view, not the page', async () => {
  const data = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ1234';
  const page = await open(`?symbology=code128&data=${data}`, { width: 390 });
  await printed(page);
  assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 390);
  for (const view of ['#printed', '#dots']) {
    const [scroll, client] = await page.$eval(view, (c) => [c.parentElement.scrollWidth, c.parentElement.clientWidth]);
    assert.ok(scroll > client, `${view} ${scroll} ${client}`);
  }
  await page.close();
});

test('the views are pictures named by their symbology and data', async () => {
  const page = await open('?symbology=ean13&data=400638133393');
  await printed(page);
  const names = [];
  const walk = (node) => {
    if (node.role === 'img' || node.role === 'image') names.push(node.name);
    for (const child of node.children ?? []) walk(child);
  };
  walk(await page.accessibility.snapshot());
  assert.deepEqual(names, ['EAN-13 barcode: 4 006381 333931', 'EAN-13 barcode: 4 006381 333931']);
  await page.close();
});

test('escapes: the page\'s control for code128\'s \\F1 and \\xHH', async () => {
  const page = await open(`?symbology=code128&data=${encodeURIComponent('a\\F1b')}`);
  assert.equal(await page.$eval('#escapes-field', (e) => e.classList.contains('hidden')), false);
  await page.click('#escapes');
  assert.equal(await text(page, '#status'), '');
  assert.equal(await value(page, '#data'), 'a\\F1b');
  assert.match(await page.$eval('#link', (a) => a.getAttribute('href')), /escapes=1/);
  await page.select('#symbology', 'ean13');
  assert.equal(await page.$eval('#escapes-field', (e) => e.classList.contains('hidden')), true);
  await page.close();
});

// A colour control as a colour picker sets it: its value, then an input event.
const pick = (page, selector, colour) => page.$eval(selector, (e, c) => {
  e.value = c;
  e.dispatchEvent(new Event('input', { bubbles: true }));
}, colour);

// The page's downloads, fetched from their links.
const downloaded = (page) => page.evaluate(async () => {
  const out = {};
  for (const format of ['png', 'svg', 'zpl']) {
    const a = document.getElementById(`download-${format}`);
    out[format] = Array.from(new Uint8Array(await (await fetch(a.href)).arrayBuffer()));
  }
  return out;
});

test('colours: an EAN-13 in dark blue on yellow from the controls, read back; the ZPL without them', async () => {
  const kivbcd = await import('../index.mjs');
  await kivbcd.ready;
  const page = await open('?symbology=ean13&data=400638133393');
  await pick(page, '#fg', '#1a237e');
  await pick(page, '#bg', '#fff59d');
  assert.equal(await text(page, '#status'), '');
  assert.equal(await value(page, '#data'), '400638133393');
  const link = await page.$eval('#link', (a) => a.getAttribute('href'));
  assert.match(link, /fg=%231a237e/);
  assert.match(link, /bg=%23fff59d/);

  // The printed-size view is drawn from the coloured SVG: its ground and its
  // bars are the colours picked, and zbar reads it.
  const view = await printed(page);
  assert.deepEqual(zbar(view.file), ['EAN-13:4006381333931']);
  const picture = readBrowserPng(view.bytes);
  const seen = new Map();
  for (let y = 0; y < picture.height; ++y) {
    for (let x = 0; x < picture.width; ++x) seen.set(picture.rgb(x, y), (seen.get(picture.rgb(x, y)) ?? 0) + 1);
  }
  const [first, second] = [...seen].sort((a, b) => b[1] - a[1]).map(([c]) => c);
  assert.deepEqual([first, second], ['fff59d', '1a237e']);

  // The PNG and SVG are the package's with the colours; a printer's job
  // takes none, so the ZPL is the one without them.
  const coloured = { dpi: 203, text: true, fg: '#1a237e', bg: '#fff59d' };
  const files = await downloaded(page);
  assert.deepEqual(Uint8Array.from(files.png), kivbcd.toPNG('ean13', '400638133393', coloured));
  assert.equal(Buffer.from(files.svg).toString(), kivbcd.toSVG('ean13', '400638133393', coloured));
  assert.deepEqual(Uint8Array.from(files.zpl), kivbcd.write('zpl', 'ean13', '400638133393'));
  const png = dir.path('coloured.png');
  writeFileSync(png, Uint8Array.from(files.png));
  assert.deepEqual(zbar(png), ['EAN-13:4006381333931']);

  // A transparent ground: the colour of the ground is set aside, and the
  // link keeps the choice.
  await page.click('#transparent');
  assert.equal(await page.$eval('#bg', (e) => e.disabled), true);
  const transparent = await page.$eval('#link', (a) => a.getAttribute('href'));
  assert.match(transparent, /transparent=1/);
  assert.doesNotMatch(transparent, /bg=/);
  assert.deepEqual(Uint8Array.from((await downloaded(page)).png),
    kivbcd.toPNG('ean13', '400638133393', { dpi: 203, text: true, fg: '#1a237e', bg: 'transparent' }));

  // The link opens the same label.
  const again = await open(link);
  assert.equal(await value(again, '#fg'), '#1a237e');
  assert.deepEqual(Uint8Array.from((await downloaded(again)).png), kivbcd.toPNG('ean13', '400638133393', coloured));
  await again.close();
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('bearer bars: an ITF-14 in its frame from the control, read back; the control only for ITF', async () => {
  const kivbcd = await import('../index.mjs');
  await kivbcd.ready;
  const page = await open('?symbology=itf&data=1540014128876&check=1');
  assert.equal(await page.$eval('#bearer-field', (e) => e.classList.contains('hidden')), false);
  // The choices are the option table's.
  assert.deepEqual(await page.$$eval('#bearer option', (list) => list.map((o) => o.value)), ['', 'frame', 'bars', 'none']);
  const drawn = async () => ({ shot: await screenshot(page), png: Uint8Array.from((await downloaded(page)).png) });
  await page.select('#bearer', 'none');
  const bare = await drawn();
  await page.select('#bearer', 'frame');
  const framed = await drawn();
  assert.equal(await text(page, '#status'), '');
  assert.match(await page.$eval('#link', (a) => a.getAttribute('href')), /bearer=frame/);
  const options = { dpi: 203, narrow: 3, text: true, check: true };
  assert.deepEqual(framed.png, kivbcd.toPNG('itf', '1540014128876', { ...options, bearer: 'frame' }));
  assert.notDeepEqual(framed.png, bare.png);
  // The ITF-14 of GTIN 15400141288763, read by both decoders.
  assert.deepEqual(zbar(framed.shot), ['I2/5:15400141288763']);
  assert.deepEqual(zxing([framed.shot]), [['ITF:15400141288763']]);
  assert.deepEqual(zbar((await printed(page)).file), ['I2/5:15400141288763']);
  // The frame: a row of dots dark across the symbol and its quiet zones
  // (nine tenths of the label at least), which no row without it has.
  const longestRun = (o) => {
    const label = kivbcd.render('itf', '1540014128876', o);
    let longest = 0;
    for (let y = 0; y < label.height; ++y) {
      for (let x = 0, run = 0; x < label.width; ++x) {
        run = (label.bits[y * label.stride + (x >> 3)] >> (7 - (x & 7))) & 1 ? run + 1 : 0;
        longest = Math.max(longest, run);
      }
    }
    return longest / label.width;
  };
  assert.ok(longestRun({ ...options, bearer: 'frame' }) >= 0.9);
  assert.ok(longestRun({ ...options, bearer: 'none' }) < 0.1);

  await page.select('#symbology', 'ean13');
  assert.equal(await page.$eval('#bearer-field', (e) => e.classList.contains('hidden')), true);
  assert.doesNotMatch(await page.$eval('#link', (a) => a.getAttribute('href')), /bearer/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('compliant: a size outside GS1\'s table is a warning under the views, refused with the control', async () => {
  const kivbcd = await import('../index.mjs');
  await kivbcd.ready;
  // A 3-dot module at 600 dpi is 0.127 mm, below EAN-13's smallest.
  const page = await open('?symbology=ean13&data=400638133393&dpi=600');
  const { warnings } = kivbcd.render('ean13', '400638133393', { dpi: 600 });
  assert.equal(warnings.length, 1);
  assert.equal(await text(page, '#warnings'), warnings[0]);
  assert.equal(await text(page, '#status'), '');
  await page.click('#compliant');
  assert.equal(await text(page, '#status'), kivbcd.check('ean13', '400638133393', { dpi: 600, compliant: true }).message);
  assert.notEqual(await text(page, '#status'), '');
  assert.equal(await text(page, '#warnings'), '');
  assert.equal(await page.$eval('#dots', (c) => c.width), 0);
  assert.match(await page.$eval('#link', (a) => a.getAttribute('href')), /compliant=1/);
  await page.close();
});
