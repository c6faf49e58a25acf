// The page: a symbology, its data checked as it is typed, the printer's
// settings, and the label drawn at its printed size and dot for dot. The
// query string holds the same fields, so that a link shows its label. The
// data stays as it was typed: the label library's verdict says what is
// wrong and where, and nothing is drawn until it is valid.
import * as kivbcd from './kivbcd/index.mjs';

const $ = (id) => document.getElementById(id);
const fields = {
  symbology: $('symbology'), data: $('data'), narrow: $('narrow'), dpi: $('dpi'),
  height: $('height'), 'bar-reduction': $('bar-reduction'), ratio: $('ratio'),
  check: $('check'), escapes: $('escapes'), bearer: $('bearer'), text: $('text'),
  compliant: $('compliant'), fg: $('fg'), bg: $('bg'), transparent: $('transparent'),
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
let unknownSymbology = '';  // the link's symbology when the library knows no such name
const downloads = { png: $('download-png'), svg: $('download-svg'), zpl: $('download-zpl') };
const urls = {};

function info() {
  return kivbcd.symbologies().find((s) => s.name === fields.symbology.value);
}

// The library's option table, by JavaScript name: which symbologies and
// formats an option applies to, its values and its help.
let table = new Map();
const applies = (name) => table.get(name).symbologies.includes(fields.symbology.value);

// The options of the form that apply to the chosen symbology, typed as the
// library's table takes them: numbers as numbers, flags as booleans.
function options() {
  const s = info();
  const number = (field) => (field.value === '' ? undefined : Number(field.value));
  const o = { dpi: number(fields.dpi), text: fields.text.checked };
  if (s.width) o.narrow = number(fields.narrow);
  o.height = number(fields.height);
  if (fields['bar-reduction'].value !== '0') o.barReduction = number(fields['bar-reduction']);
  if (s.ratio && fields.ratio.value !== '') o.ratio = fields.ratio.value;
  if (s.check && fields.check.checked) o.check = true;
  if (s.escapes && fields.escapes.checked) o.escapes = true;
  if (applies('bearer') && fields.bearer.value !== '') o.bearer = fields.bearer.value;
  if (fields.compliant.checked) o.compliant = true;
  // The colour inputs give #rrggbb, which the table takes as it is.
  if (fields.fg.value !== fields.fg.defaultValue) o.fg = fields.fg.value;
  if (fields.transparent.checked) o.bg = 'transparent';
  else if (fields.bg.value !== fields.bg.defaultValue) o.bg = fields.bg.value;
  return o;
}

// The options of a format: those the table says do not apply to it (the
// colours to a printer's job) left out.
function optionsFor(format, o) {
  return Object.fromEntries(Object.entries(o).filter(([name]) => table.get(name).formats.includes(format)));
}

// The library's verdict on the data as typed: a character at fault is
// named with its position under the field; the data itself is never
// changed.
function checkData() {
  const verdict = kivbcd.check(fields.symbology.value, fields.data.value, options());
  const atCharacter = !verdict.ok && verdict.kind === 'data' && verdict.position > 0;
  $('refused').textContent = atCharacter ? verdict.message : '';
  $('refused').dataset.position = atCharacter ? String(verdict.position) : '';
  fields.data.setAttribute('aria-invalid', verdict.ok ? 'false' : 'true');
}

function showApplicable() {
  const s = info();
  $('ratio-field').classList.toggle('hidden', !s.ratio);
  $('check-field').classList.toggle('hidden', !s.check);
  $('escapes-field').classList.toggle('hidden', !s.escapes);
  $('bearer-field').classList.toggle('hidden', !applies('bearer'));
  fields.bg.disabled = fields.transparent.checked;
  fields.narrow.disabled = !s.width;
  $('takes').textContent = `${title(s.name)}: ${s.lengths} characters`;
}

function clearViews() {
  $('warnings').textContent = '';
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
  $('status').textContent = unknownSymbology;
  // An empty field is nothing to draw yet, not a fault: the hint says what to type.
  if (data === '') {
    clearViews();
    return;
  }
  let label;
  try {
    label = kivbcd.drawTo(dots.getContext('2d'), symbology, data, o, { resize: true });
  } catch (error) {
    $('status').textContent = unknownSymbology !== '' ? `${unknownSymbology}; ${error.message}` : error.message;
    clearViews();
    return;
  }
  // What the label was made with in spite of it (a size outside GS1's
  // table, which "compliant" refuses), in the library's words.
  $('warnings').textContent = label.warnings.join(' ');
  const described = `${title(symbology)} barcode: ${label.text || data}`;
  // Dot for dot: one device pixel a dot.
  dots.style.width = `${label.width / window.devicePixelRatio}px`;
  dots.style.height = `${label.height / window.devicePixelRatio}px`;
  dots.setAttribute('aria-label', described);

  const name = `${symbology}-${data.replace(/[^A-Za-z0-9._-]/g, '_')}`;
  const canWrite = kivbcd.formats();
  setDownload('png', name, () => ({ bytes: kivbcd.toPNG(symbology, data, optionsFor('png', o)), type: 'image/png' }));
  setDownload('svg', name, canWrite.includes('svg')
    ? () => ({ bytes: kivbcd.toSVG(symbology, data, optionsFor('svg', o)), type: 'image/svg+xml' }) : null);
  setDownload('zpl', name, canWrite.includes('zpl')
    ? () => ({ bytes: kivbcd.write('zpl', symbology, data, optionsFor('zpl', o)), type: 'text/plain' }) : null);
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

// The link's fields; a symbology by any name the library knows ("GS1-128",
// "UPC-A"). An unknown one leaves ean13 chosen and says so; the data stays.
function fromQuery() {
  const params = new URLSearchParams(location.search);
  const names = kivbcd.symbologies().map((s) => s.name);
  const wanted = params.get('symbology');
  const found = wanted === null ? null : kivbcd.symbologyName(wanted);
  fields.symbology.value = found ?? (names.includes('ean13') ? 'ean13' : names[0]);
  unknownSymbology = wanted !== null && found === null
    ? kivbcd.check(wanted, '', {}).message : '';
  for (const [name, field] of Object.entries(fields)) {
    if (name === 'symbology' || !params.has(name)) continue;
    if (field.type === 'checkbox') field.checked = params.get(name) !== '0' && params.get(name) !== 'false';
    else field.value = params.get(name);
  }
  if (!params.has('data')) fields.data.value = SAMPLES[fields.symbology.value] ?? '';
}

// The controls the option table describes: the bearer's choices as the
// table names them, each option's help and default as its tooltip.
function fromTable() {
  table = new Map(kivbcd.options().map((o) => [o.name, o]));
  const bearer = table.get('bearer');
  for (const choice of bearer.values.split(/, | or /)) fields.bearer.add(new Option(choice, choice));
  fields.bearer.options[0].title = bearer.default;
  for (const name of ['bearer', 'compliant', 'fg', 'bg']) {
    const o = table.get(name);
    $(`${name}-field`).title = `${o.help} (default: ${o.default})`;
  }
}

async function start() {
  await kivbcd.ready;
  for (const s of kivbcd.symbologies()) fields.symbology.add(new Option(title(s.name), s.name));
  fromTable();
  fromQuery();
  showApplicable();
  checkData();
  update();
  // Another symbology keeps the data as typed; only an empty field gets
  // the symbology's sample.
  fields.symbology.addEventListener('change', () => {
    unknownSymbology = '';
    if (fields.data.value === '') fields.data.value = SAMPLES[fields.symbology.value] ?? '';
    showApplicable();
    checkData();
    update();
  });
  fields.data.addEventListener('input', () => {
    checkData();
    update();
  });
  for (const [name, field] of Object.entries(fields)) {
    if (name !== 'symbology' && name !== 'data') {
      field.addEventListener('input', () => {
        showApplicable();
        checkData();
        update();
      });
    }
  }
  document.body.dataset.ready = 'true';
}

start().catch((error) => {
  window.kivbcdNotLoaded(error.message);
});
