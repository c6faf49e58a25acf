"""Reading labels back from the bytes a user gets: zbar (pyzbar), zxing-cpp,
and for POSTNET, which neither reads, its bar heights."""
import io

import numpy
from PIL import Image
from pyzbar import pyzbar
import zxingcpp


def png_image(png: bytes) -> Image.Image:
    image = Image.open(io.BytesIO(png))
    image.load()
    return image


def zbar(image: Image.Image, symbols=None):
    return {(r.type, r.data.decode("latin-1"))
            for r in pyzbar.decode(image.convert("L"), symbols=symbols)}


def zxing(image: Image.Image):
    # One pixel is one dot (or scale x scale): zxing-cpp's downscaled passes
    # add nothing, and in 1.4 merging their results can trip an assertion.
    return {(r.format.name, r.text, r.symbology_identifier)
            for r in zxingcpp.read_barcodes(image.convert("L"), try_downscale=False,
                                            ean_add_on_symbol=zxingcpp.EanAddOnSymbol.Read)}


def dark(image: Image.Image) -> numpy.ndarray:
    """One bool a pixel, True dark."""
    return numpy.asarray(image.convert("L")) < 128


# POSTNET bars, full (1) or half (0), weigh 7, 4, 2, 1, 0 in a group of five;
# the weights of 0 add up to 11.
_WEIGHTS = (7, 4, 2, 1, 0)


def postnet(image: Image.Image) -> str:
    """The digits of a POSTNET symbol (check digit included), from the bars'
    heights: the row that crosses most bars, and each bar measured up from
    the bottom of the row."""
    d = dark(image)
    bottom = max(range(d.shape[0]), key=lambda y: numpy.count_nonzero(numpy.diff(d[y].astype(int)) == 1))
    runs = numpy.flatnonzero(numpy.diff(numpy.concatenate(([0], d[bottom].astype(int), [0]))))
    starts = runs[::2]
    heights = []
    for x in starts:
        y = bottom
        while y > 0 and d[y - 1, x]:
            y -= 1
        heights.append(bottom - y)
    tall = max(heights)
    bits = [1 if h > tall * 3 // 4 else 0 for h in heights]
    assert bits[0] == 1 and bits[-1] == 1, "frame bars"
    bits = bits[1:-1]
    assert len(bits) % 5 == 0, bits
    digits = ""
    for i in range(0, len(bits), 5):
        group = bits[i:i + 5]
        assert sum(group) == 2, group
        value = sum(w for w, b in zip(_WEIGHTS, group) if b)
        digits += str(0 if value == 11 else value)
    return digits
