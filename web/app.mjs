// The page: a symbology, its data filtered as it is typed, the printer's
// settings, and the label drawn at its printed size and dot for dot. The
// query string holds the same fields, so that a link shows its label.
import * as kivbcd from './kivbcd/index.mjs';

const $ = (id) => document.getElementById(id);
const fields = {
  symbology: $('symbology'), data: $('data'), narrow: $('narrow'), dpi: $('dpi'),
  height: $('height'), 'bar-reduction': $('bar-reduction'), ratio: $('ratio'),
  check: $('check'), text: $('text'),
};
// The names people know the symbologies by; the codes stay the values.
const TITLES = {
  code39: 'Code 39', itf: 'Interleaved 2 of 5', 'itf-sum': 'ITF with digit-sum check', upca: 'UPC-A',
  upce: 'UPC-E', ean13: 'EAN-13', ean8: 'EAN-8', 'ean13+2': 'EAN-13 + 2-digit add-on',
  'ean13+5': 'EAN-13 + 5-digit add-on', 'upca+2': 'UPC-A + 2-digit add-on',
  'upca+5': 'UPC-A + 5-digit add-on', 'upce+2': 'UPC-E + 2-digit add-on',
  'upce+5': 'UPC-E + 5-digit add-on', isbn: 'ISBN (EAN-13)', codabar: 'Codabar', code128: 'Code 128',
  ean128: 'GS1-128', postnet: 'POSTNET',
};
const title = (name) => TITLES[name] ?? name;
const SAMPLES = {
  code39: 'CODE 39', itf: '1234567', 'itf-sum': '12345', upca: '03600029145', upce: '654321',
  ean13: '400638133393', ean8: '1234567', 'ean13+2': '59012341234512',
  'ean13+5': '59012341234552495', 'upca+2': '03600029145 12', 'upca+5': '03600029145 12345',
  'upce+2': '654321 12', 'upce+5': '654321 12345', isbn: '978-0-306-40615-7', codabar: 'A40156B',
  code128: 'AB-1234-cdEF-5678-gh', ean128: '(01)09501101530003(10)ABC123', postnet: '555551237',
};
const downloads = { png: $('download-png'), svg: $('download-svg'), zpl: $('download-zpl') };
const urls = {};

function info() {
  return kivbcd.symbologies().find((s) => s.name === fields.symbology.value);
}

// The options of the form that apply to the chosen symbology.
function options() {
  const s = info();
  const o = { text: fields.text.checked };
  if (fields.dpi.value !== '') o.dpi = fields.dpi.value;
  if (s.width && fields.narrow.value !== '') o.narrow = fields.narrow.value;
  if (fields.height.value !== '') o.height = fields.height.value;
  if (fields['bar-reduction'].value !== '' && fields['bar-reduction'].value !== '0') {
    o.barReduction = fields['bar-reduction'].value;
  }
  if (s.ratio && fields.ratio.value !== '') o.ratio = fields.ratio.value;
  if (s.check && fields.check.checked) o.check = true;
  return o;
}

// Keeps the characters the symbology takes and names the first one it
// refuses, with the label library's reason. The record's check (checkData)
// decides first; a character it refuses is dropped only when the label
// library refuses that very character too, since the library takes a few
// forms the record does not (ISBN-10's check character X, for one).
function filterData() {
  const input = fields.data;
  const typed = input.value;
  const symbology = fields.symbology.value;
  let kept = '';
  let caret = input.selectionStart ?? typed.length;
  let reason = '';
  for (let i = 0; i < typed.length; ++i) {
    const { accepted } = kivbcd.checkData(symbology, typed[i]);
    if (accepted !== '') {
      kept += accepted;
      continue;
    }
    const refusal = refusalAt(symbology, kept + typed[i]);
    if (refusal === null) {
      kept += typed[i];
      continue;
    }
    if (reason === '') reason = refusal;
    if (i < caret) --caret;
  }
  $('refused').textContent = reason;
  if (kept !== typed) {
    input.value = kept;
    input.setSelectionRange(caret, caret);
  }
}

// The library's message when it refuses the last character of `text`, or null.
function refusalAt(symbology, text) {
  try {
    kivbcd.render(symbology, text, options());
  } catch (error) {
    if (error.kind === 'data' && error.position === text.length) return error.message;
  }
  return null;
}

function showApplicable() {
  const s = info();
  $('ratio-field').classList.toggle('hidden', !s.ratio);
  $('check-field').classList.toggle('hidden', !s.check);
  fields.narrow.disabled = !s.width;
  $('takes').textContent = `${title(s.name)}: ${s.lengths} characters`;
}

function clearViews() {
  const dots = $('dots');
  dots.width = 0;
  dots.height = 0;
  dots.setAttribute('aria-label', 'no barcode');
  ++printedTurn;
  delete $('printed').dataset.drawn;
  $('printed-scale').textContent = '';
  $('printed').width = 0;
  $('printed').height = 0;
  $('printed').setAttribute('aria-label', 'no barcode');
  for (const format of Object.keys(downloads)) setDownload(format, '', null);
}

function setDownload(format, name, make) {
  const link = downloads[format];
  if (urls[format]) URL.revokeObjectURL(urls[format]);
  urls[format] = null;
  if (make === null) {
    link.removeAttribute('href');
    link.setAttribute('aria-disabled', 'true');
    return;
  }
  const { bytes, type } = make();
  urls[format] = URL.createObjectURL(new Blob([bytes], { type }));
  link.href = urls[format];
  link.download = `${name}.${format}`;
  link.removeAttribute('aria-disabled');
}

function draw() {
  const symbology = fields.symbology.value;
  const data = fields.data.value;
  const o = options();
  const printed = $('printed');
  const dots = $('dots');
  $('status').textContent = '';
  // An empty field is nothing to draw yet, not a fault: the hint says what to type.
  if (data === '') {
    clearViews();
    return;
  }
  let label;
  try {
    label = kivbcd.drawTo(dots.getContext('2d'), symbology, data, o, { resize: true });
  } catch (error) {
    $('status').textContent = error.message;
    clearViews();
    return;
  }
  const described = `${title(symbology)} barcode: ${label.text || data}`;
  // Dot for dot: one device pixel a dot.
  dots.style.width = `${label.width / window.devicePixelRatio}px`;
  dots.style.height = `${label.height / window.devicePixelRatio}px`;
  dots.setAttribute('aria-label', described);

  const name = `${symbology}-${data.replace(/[^A-Za-z0-9._-]/g, '_')}`;
  const canWrite = kivbcd.formats();
  setDownload('png', name, () => ({ bytes: kivbcd.toPNG(symbology, data, o), type: 'image/png' }));
  setDownload('svg', name, canWrite.includes('svg')
    ? () => ({ bytes: kivbcd.toSVG(symbology, data, o), type: 'image/svg+xml' }) : null);
  setDownload('zpl', name, canWrite.includes('zpl')
    ? () => ({ bytes: kivbcd.write('zpl', symbology, data, o), type: 'text/plain' }) : null);
  // At its printed size: the SVG, whose bars and digits the browser draws
  // from their outlines into a canvas of whole device pixels. A picture of
  // the dots scaled down to that size would drop or merge dots, bars and
  // strokes. A CSS inch is 96 CSS pixels.
  printed.closest('figure').classList.toggle('hidden', !urls.svg);
  printed.setAttribute('aria-label', described);
  if (urls.svg) drawPrinted(printed, urls.svg, label);
}

let printedTurn = 0;
async function drawPrinted(canvas, svg, label) {
  const turn = ++printedTurn;
  delete canvas.dataset.drawn;
  const picture = new Image();
  picture.src = svg;
  try {
    await picture.decode();
  } catch (error) {
    // A later label may have revoked this one's SVG.
    if (turn === printedTurn) $('status').textContent = `The printed-size view was not drawn: ${error.message}`;
    return;
  }
  if (turn !== printedTurn) return;  // a later label is on its way
  const ratio = window.devicePixelRatio;
  const devicePixels = (dots) => Math.max(1, Math.round((dots / label.dpi) * 96 * ratio));
  canvas.width = devicePixels(label.width);
  canvas.height = devicePixels(label.height);
  canvas.style.width = `${canvas.width / ratio}px`;
  canvas.style.height = `${canvas.height / ratio}px`;
  canvas.getContext('2d').drawImage(picture, 0, 0, canvas.width, canvas.height);
  $('printed-scale').textContent = `(${(canvas.width / label.width).toFixed(2)} screen pixels a dot)`;
  canvas.dataset.drawn = 'true';
}

function query() {
  const params = new URLSearchParams();
  params.set('symbology', fields.symbology.value);
  params.set('data', fields.data.value);
  for (const [name, field] of Object.entries(fields)) {
    if (name === 'symbology' || name === 'data' || field.closest('.hidden') || field.disabled) continue;
    if (field.type === 'checkbox') {
      if (field.checked !== field.defaultChecked) params.set(name, field.checked ? '1' : '0');
    } else if (field.value !== field.defaultValue && !(field.tagName === 'SELECT' && field.value === '')) {
      params.set(name, field.value);
    }
  }
  return `?${params}`;
}

function update() {
  draw();
  const search = query();
  history.replaceState(null, '', search);
  $('link').href = search;
}

function fromQuery() {
  const params = new URLSearchParams(location.search);
  const names = kivbcd.symbologies().map((s) => s.name);
  const wanted = params.get('symbology');
  const found = wanted && kivbcd.symbologies().find((s) => s.name === wanted || s.name === wanted.toLowerCase());
  fields.symbology.value = found ? found.name : names.includes('ean13') ? 'ean13' : names[0];
  for (const [name, field] of Object.entries(fields)) {
    if (name === 'symbology' || !params.has(name)) continue;
    if (field.type === 'checkbox') field.checked = params.get(name) !== '0' && params.get(name) !== 'false';
    else field.value = params.get(name);
  }
  if (!params.has('data')) fields.data.value = SAMPLES[fields.symbology.value] ?? '';
}

async function start() {
  await kivbcd.ready;
  for (const s of kivbcd.symbologies()) fields.symbology.add(new Option(title(s.name), s.name));
  fromQuery();
  showApplicable();
  filterData();
  update();
  fields.symbology.addEventListener('change', () => {
    const before = fields.data.value;
    if (before === '' || Object.values(SAMPLES).includes(before)) {
      fields.data.value = SAMPLES[fields.symbology.value] ?? '';
    }
    showApplicable();
    filterData();
    update();
  });
  fields.data.addEventListener('input', () => {
    filterData();
    update();
  });
  for (const [name, field] of Object.entries(fields)) {
    if (name !== 'symbology' && name !== 'data') field.addEventListener('input', update);
  }
  document.body.dataset.ready = 'true';
}

start().catch((error) => {
  window.kivbcdNotLoaded(error.message);
});
