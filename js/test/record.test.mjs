// The record-level functions, for programs that filter data as it is typed.
import assert from 'node:assert/strict';
import { before, test } from 'node:test';

import * as kivbcd from '../index.mjs';

before(() => kivbcd.ready);

test('checkData keeps what the symbology takes', () => {
  // [symbology, input, settings, accepted, ok]; the character sets are the
  // symbologies' own: EAN/UPC digits only; Code 39 upper case, digits,
  // space and - . $ / + % (lower case read as upper case); Codabar's start
  // and stop characters A-D at both ends and nowhere else.
  const cases = [
    ['ean13', '40a06b', {}, '4006', false],
    ['ean13', '400638133393', { checkLength: true }, '400638133393', true],
    ['ean13', '40063813339', { checkLength: true }, '40063813339', false],
    ['code39', 'abc+%~', {}, 'ABC+%', false],
    ['codabar', 'A12B', { checkLength: true }, 'A12B', true],
    ['codabar', '12B', { checkLength: true }, '12B', false],
    ['codabar', 'A1B2', {}, 'A1B2', true],
    // One byte a character: what lies beyond U+00FF is left out, and the
    // rest goes on being read.
    ['code128', 'a€b', {}, 'ab', false],
    ['code128', 'a\u00b0\u00d1', {}, 'a\u00b0\u00d1', true],
    [kivbcd.protocols.ean13, '1 2', {}, '12', false],
  ];
  for (const [protocol, input, settings, accepted, ok] of cases) {
    assert.deepEqual(kivbcd.checkData(protocol, input, settings), { ok, accepted },
      `${protocol} ${JSON.stringify(input)}`);
  }
  assert.throws(() => kivbcd.checkData('qr', '1'),
    { kind: 'option', message: /^unknown symbology 'qr'; the symbologies are / });
});

test('lengths and protocol codes', () => {
  // The data digits without the check digit: UPC-A 11, EAN-13 12, EAN-8 7.
  assert.deepEqual(kivbcd.protocolLimit('upca'), { min: 11, max: 11 });
  assert.deepEqual(kivbcd.protocolLimit(kivbcd.protocols.ean13), { min: 12, max: 12 });
  assert.deepEqual(kivbcd.protocolLimit('ean8'), { min: 7, max: 7 });
  assert.equal(kivbcd.protocolLimit(13), null);
  assert.equal(kivbcd.checkDataLength('ean13', 12), true);
  assert.equal(kivbcd.checkDataLength('ean13', 13), false);
  assert.equal(kivbcd.checkProtocol(kivbcd.protocols.ean13 + kivbcd.protocols.companion), true);
  assert.equal(kivbcd.checkProtocol(13), false);
});

test('controlParams agree with the options each symbology lists', () => {
  // Slots 1, 2 and 3 are the ratio, the check character and the width.
  for (const s of kivbcd.symbologies()) {
    const slots = kivbcd.controlParams(s.name);
    assert.equal(slots.length, 10);
    assert.deepEqual([slots[1] === 5, slots[2] === 5, slots[3] === 5], [s.ratio, s.check, s.width], s.name);
    assert.deepEqual(kivbcd.protocolLimit(s.name), kivbcd.protocolLimit(s.protocol));
  }
  assert.equal(kivbcd.controlParams(13), null);
});
