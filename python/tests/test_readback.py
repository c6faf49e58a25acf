"""Every symbology rendered, written as PNG and read back from those bytes by
zbar and by zxing-cpp, as they are and turned, with and without text, at two
widths and with bar reduction."""
import pytest
from pyzbar.pyzbar import ZBarSymbol

import kivbcd
from readback import png_image, postnet, zbar, zxing

# symbology, data, options, what zbar reads (its symbol type and data, with
# the symbols it must look for where its default leaves them out), what
# zxing-cpp reads (format, text, symbology identifier). zbar reports an
# add-on as a symbol of its own; zxing-cpp reads EAN-13 with its add-on, and
# from lines that cross the add-on's digits the EAN-13 symbol alone as well.
CASES = [
    ("code39", "CODE 39", {}, {("CODE39", "CODE 39")}, None, {("Code39", "CODE 39", "]A0")}),
    ("itf", "1234567", {"check": True}, {("I25", "12345670")}, None,
     {("ITF", "12345670", "]I0")}),
    ("itf-sum", "12345", {}, {("I25", "123455")}, None, {("ITF", "123455", "]I0")}),
    ("upca", "03600029145", {}, {("EAN13", "0036000291452")}, None,
     {("UPCA", "036000291452", "]E0")}),
    ("upce", "654321", {}, {("UPCE", "06543217")}, [ZBarSymbol.UPCE],
     {("UPCE", "06543217", "]E0")}),
    ("ean13", "400638133393", {}, {("EAN13", "4006381333931")}, None,
     {("EAN13", "4006381333931", "]E0")}),
    # ISBN-10 0-306-40615-2 drawn as the EAN-13 of the Bookland prefix 978.
    ("isbn", "0306406152", {}, {("EAN13", "9780306406157")}, None,
     {("EAN13", "9780306406157", "]E0")}),
    ("ean8", "1234567", {}, {("EAN8", "12345670")}, None, {("EAN8", "12345670", "]E4")}),
    ("ean13+2", "59012341234512", {}, {("EAN13", "5901234123457"), ("EAN2", "12")},
     [ZBarSymbol.EAN13, ZBarSymbol.EAN2],
     {("EAN13", "5901234123457 12", "]E3")}),
    ("ean13+5", "59012341234552495", {}, {("EAN13", "5901234123457"), ("EAN5", "52495")},
     [ZBarSymbol.EAN13, ZBarSymbol.EAN5],
     {("EAN13", "5901234123457 52495", "]E3")}),
    # UPC-A with an add-on: EAN-13's bars with a leading 0.
    ("upca+2", "03600029145 12", {}, {("EAN13", "0036000291452"), ("EAN2", "12")},
     [ZBarSymbol.EAN13, ZBarSymbol.EAN2], {("UPCA", "036000291452 12", "]E3")}),
    ("upca+5", "036000291452+12345", {}, {("EAN13", "0036000291452"), ("EAN5", "12345")},
     [ZBarSymbol.EAN13, ZBarSymbol.EAN5], {("UPCA", "036000291452 12345", "]E3")}),
    ("upce+2", "654321 12", {}, {("UPCE", "06543217"), ("EAN2", "12")},
     [ZBarSymbol.UPCE, ZBarSymbol.EAN2], {("UPCE", "06543217 12", "]E3")}),
    ("upce+5", "06543217+12345", {}, {("UPCE", "06543217"), ("EAN5", "12345")},
     [ZBarSymbol.UPCE, ZBarSymbol.EAN5], {("UPCE", "06543217 12345", "]E3")}),
    # zxing-cpp leaves out Codabar's start and stop characters.
    ("codabar", "A40156B", {"ratio": "2:1"}, {("CODABAR", "A40156B")}, None,
     {("Codabar", "40156", "]F0")}),
    ("code128", "Hello, 128!", {}, {("CODE128", "Hello, 128!")}, None,
     {("Code128", "Hello, 128!", "]C0")}),
    # GS1: FNC1 first (zxing-cpp's ]C1), and after an element string of
    # variable length that is not the last (GS, 0x1D).
    ("ean128", "(01)09501101530003(10)ABC123", {}, {("CODE128", "010950110153000310ABC123")}, None,
     {("Code128", "010950110153000310ABC123", "]C1")}),
    ("gs1-128", "(10)ABC123(01)09501101530003", {},
     {("CODE128", "10ABC123\x1d0109501101530003")}, None,
     {("Code128", "10ABC123\x1d0109501101530003", "]C1")}),
]

VARIANTS = {
    "plain": {},
    "wide_no_text": {"width_index": 3, "text": False},
    "reduced": {"bar_reduction": 1},
    "rotated": {"rotate": 90},
    "upside_down_scaled": {"rotate": 180, "scale": 2},
}


def test_every_symbology_has_a_case():
    names = {s.name for s in kivbcd.symbologies()}
    assert names - {"postnet"} <= {c[0] for c in CASES}


@pytest.mark.parametrize("variant", VARIANTS.values(), ids=VARIANTS.keys())
@pytest.mark.parametrize("case", CASES, ids=[f"{c[0]}" for c in CASES])
def test_both_decoders_read_the_png(case, variant):
    symbology, data, options, by_zbar, zbar_symbols, by_zxing = case
    label = kivbcd.render(symbology, data, **options, **variant)
    image = png_image(label.to_png())
    assert image.mode == "1"
    assert zbar(image, zbar_symbols) == by_zbar
    read = zxing(image)
    alone = {(f, text.split(" ")[0], "]E0") for f, text, identifier in by_zxing
             if identifier == "]E3"}
    assert by_zxing <= read <= by_zxing | alone


@pytest.mark.parametrize("data,digits", [("12345", "123455"), ("123456789", "1234567895"),
                                         ("12345678901", "123456789014")])
@pytest.mark.parametrize("variant", [{}, {"text": False}, {"scale": 3}])
def test_postnet_bars_read_back(data, digits, variant):
    # The check digit makes the sum of all digits a multiple of 10.
    image = png_image(kivbcd.render("postnet", data, **variant).to_png())
    assert postnet(image) == digits


# zxing-cpp 1.4 (Debian's) aborts on an assertion (Result.cpp:140) reading
# EAN/UPC pictures of 500 pixels or more with modules of 5 pixels or more:
# it reads downscaled copies of such a picture too and merges the results
# with Result::operator==, which asserts that the result on its left was
# found on a single scan line; the same symbol found on many lines at full
# size and on one in a copy trips it (later releases assert that either one
# is). zxing-cpp's own EAN-13, 113 x 102 modules at 5 pixels a module, is
# enough; our EAN-13 reaches it at scale 2 with its text (504 pixels high,
# 6-pixel modules), bwip-js's at scale 2 has 2-pixel modules. Whatever the
# reader does with its own picture, it does with ours, and without the
# downscaled copies it reads both.
ZXING_OWN_EAN13 = """
import sys, numpy, zxingcpp
from PIL import Image
m = zxingcpp.write_barcode(zxingcpp.BarcodeFormat.EAN13, "4006381333931", 113, 102)
image = Image.fromarray(numpy.asarray(m)).resize((565, 510), Image.NEAREST)
print([r.text for r in zxingcpp.read_barcodes(image, try_downscale=sys.argv[1] == "1")])
"""

ZXING_OUR_EAN13 = """
import io, sys, zxingcpp
from PIL import Image
image = Image.open(io.BytesIO(sys.stdin.buffer.read())).convert("L")
print([r.text for r in zxingcpp.read_barcodes(image, try_downscale=sys.argv[1] == "1")])
"""


def test_the_zxing_cpp_abort_comes_from_the_reader_alone():
    import subprocess
    import sys
    png = kivbcd.render("ean13", "400638133393", scale=2).to_png()
    for downscale in ("1", "0"):
        own = subprocess.run([sys.executable, "-c", ZXING_OWN_EAN13, downscale],
                             capture_output=True, timeout=60)
        ours = subprocess.run([sys.executable, "-c", ZXING_OUR_EAN13, downscale], input=png,
                              capture_output=True, timeout=60)
        assert own.returncode == ours.returncode, (downscale, own.stderr, ours.stderr)
        if own.returncode == 0:
            assert b"4006381333931" in own.stdout and b"4006381333931" in ours.stdout
    assert ours.returncode == 0
