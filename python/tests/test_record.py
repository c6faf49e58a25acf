"""The core's six functions through the record: rows against the standard's
patterns and against the label drawn from the same data, refusals with their
reasons, and the tables that the label library and the core share."""
import numpy
import pytest

import kivbcd
from kivbcd import Protocol


def test_ean13_row_starts_and_ends_with_the_guard_patterns():
    # ISO/IEC 15420: left guard 101, centre guard 01010, right guard 101;
    # 95 modules of 3 dots at the default width.
    barcode = kivbcd.get_barcode(Protocol.EAN13, "400638133393")
    assert barcode.width == 95 * 3
    assert barcode.text == "4006381333931"
    assert len(barcode.row) == (barcode.width + 7) // 8
    dots = barcode.dots()
    modules = dots[::3]
    assert all(dots[i:i + 3] in ("000", "111") for i in range(0, barcode.width, 3))
    assert modules[:3] == "101" and modules[45:50] == "01010" and modules[-3:] == "101"


@pytest.mark.parametrize("symbology,data,options", [
    ("code128", "AB-1234-cdEF", {}),
    ("code39", "CODE 39", {"width_index": 2, "ratio": "2:1"}),
    ("itf", "1234567", {"check": True}),
])
def test_the_label_carries_the_records_row(symbology, data, options):
    info = next(s for s in kivbcd.symbologies() if s.name == symbology)
    ratio = {"5:2": 1, "2:1": 2, "3:1": 3}[options.get("ratio", "3:1")]
    barcode = kivbcd.get_barcode(info.protocol, data, width_index=options.get("width_index", 1),
                                 check_digit=options.get("check", False), ratio=ratio)
    label = kivbcd.render(symbology, data, **options)
    picture = numpy.unpackbits(numpy.asarray(label), axis=1, count=label.width)
    top = "".join(map(str, picture[picture.any(axis=1)][0]))
    left = top.index("1")
    assert top[left:left + barcode.width] == barcode.dots()
    assert "1" not in top[left + barcode.width:]


RECORD_ERRORS = [
    (Protocol.EAN13, "40063813x393", {}, kivbcd.DataError, 9, "'x' (0x78) at position 9"),
    (Protocol.EAN13, "4006381333", {}, kivbcd.DataError, None, "10 characters: ean13"),
    (Protocol.CODE128, "A" * 93, {}, kivbcd.DataError, 93, "a record holds at most 92"),
    (Protocol.CODE128, "", {}, kivbcd.DataError, None, "no data"),
    (Protocol.CODE128, "\u20ac", {}, kivbcd.DataError, 1, "beyond Latin-1 at position 1"),
    (Protocol.CODE128, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", {"width_index": 30}, kivbcd.DataError, None,
     "wider than 4096 dots at width_index 30"),
    (13, "1", {}, kivbcd.Error, None, "unknown protocol code 13"),
    (Protocol.CODE39, "A", {"width_index": -1}, kivbcd.Error, None, "width_index takes 0 to 32767"),
]


@pytest.mark.parametrize("protocol,data,options,kind,position,words", RECORD_ERRORS)
def test_refused_records_say_why(protocol, data, options, kind, position, words):
    with pytest.raises(kind, match=words.replace("(", r"\(").replace(")", r"\)")) as caught:
        kivbcd.get_barcode(protocol, data, **options)
    assert getattr(caught.value, "position", None) == position


def test_companion_rows_and_valid_codes():
    # Thirteen base codes and the second rows of the seven symbols with two
    # bar heights.
    valid = {code for code in range(300) if kivbcd.check_protocol(code)}
    assert valid == set(range(13)) | {130, 131, 132, 133, 137, 139, 140}
    base = kivbcd.get_barcode(Protocol.EAN13, "400638133393")
    second = kivbcd.get_barcode(Protocol.EAN13 + kivbcd.COMPANION, "400638133393")
    assert second.width == base.width and second.row != base.row


def test_check_data_filters_and_says_whether_all_passed():
    assert kivbcd.check_data(Protocol.CODE39, "abc*d") == (False, "ABCD")
    assert kivbcd.check_data(Protocol.CODE39, "CODE 39") == (True, "CODE 39")
    assert kivbcd.check_data(Protocol.EAN13, b"12a3") == (False, "123")
    assert kivbcd.check_data(Protocol.EAN13, "123", check_length=True).ok is False
    assert kivbcd.check_data(Protocol.EAN13, "400638133393", check_length=True).ok is True
    with pytest.raises(kivbcd.DataError, match="NUL byte at position 2"):
        kivbcd.check_data(Protocol.CODE39, "A\0B")
    with pytest.raises(kivbcd.Error, match="check_data takes the protocol codes 0 to 12"):
        kivbcd.check_data(132, "1")


# The shortest and longest data of a protocol, as the header documents them.
LIMITS = {Protocol.CODE39: (1, 30), Protocol.EAN13: (12, 12), Protocol.UPCE: (6, 6),
          Protocol.CODABAR: (3, 30), Protocol.POSTNET: (5, 11), Protocol.EAN13_ADDON5: (17, 17)}


def test_protocol_limits():
    for protocol, (shortest, longest) in LIMITS.items():
        assert kivbcd.protocol_limit(protocol) == (shortest, longest)
        assert kivbcd.check_data_length(protocol, shortest)
        assert not kivbcd.check_data_length(protocol, longest + 1)
    with pytest.raises(kivbcd.Error, match="protocol_limit takes the protocol codes 0 to 12"):
        kivbcd.protocol_limit(Protocol.EAN13 + kivbcd.COMPANION)


@pytest.mark.parametrize("info", kivbcd.symbologies(), ids=lambda s: s.name)
def test_the_core_and_the_label_library_agree(info):
    assert Protocol(info.protocol).value == info.protocol
    # Slots 1 and 2 go with the ratio and the check digit, 3 and 5 with the
    # width index: 5 where the setting applies, 0 where it does not.
    slots = kivbcd.control_params(info.protocol)
    assert len(slots) == 10
    assert (slots[1], slots[2]) == ((5, 5) if info.ratio else (0, 0))
    assert (slots[3], slots[5]) == ((5, 5) if info.width else (0, 0))


# One rule for bytes everywhere: they are the text in UTF-8, so that
# f(s.encode()) is f(s). Record bytes above 0x7F (the Code 128 control and
# function bytes 0xB0 to 0xD4, the Codabar markers 0xD5 and 0xD6) are str
# characters U+0080 to U+00FF.
@pytest.mark.parametrize("protocol,text", [
    (Protocol.CODE128, "AB\xb9CD\xd1"),   # TAB as the control byte 0xB9, FNC1 as 0xD1
    (Protocol.CODABAR, "A123B"),
    (Protocol.EAN13, "400638133393"),
])
def test_bytes_are_the_text_in_utf8_for_the_record(protocol, text):
    assert kivbcd.get_barcode(protocol, text.encode()) == kivbcd.get_barcode(protocol, text)
    assert kivbcd.check_data(protocol, text.encode()) == kivbcd.check_data(protocol, text)


def test_bytes_are_the_text_in_utf8_for_render():
    for symbology, text in (("code128", "caf\u00e9 \u00b1"), ("code39", "CODE 39")):
        assert kivbcd.render(symbology, text.encode()) == kivbcd.render(symbology, text)


@pytest.mark.parametrize("data,position,byte", [
    (b"\xff", 1, "0xFF"),
    (b"AB\xd1", 3, "0xD1"),              # a record byte given raw: not UTF-8
    (b"\xc3\xa9A\xd5", 3, "0xD5"),          # é in UTF-8, A, then a lone 0xD5
])
def test_bytes_that_are_not_utf8_say_where(data, position, byte):
    with pytest.raises(kivbcd.DataError, match=f"^{byte} at character {position}: the data is not UTF-8") as caught:
        kivbcd.get_barcode(Protocol.CODE128, data)
    assert caught.value.position == position
    # render() refuses the same bytes at the same character.
    with pytest.raises(kivbcd.DataError) as rendered:
        kivbcd.render("code128", data)
    assert rendered.value.position == position
