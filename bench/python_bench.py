#!/usr/bin/env python3
"""The Python package against what Python users can install from Debian, side
by side in one run: kivbcd.render(...).to_png() against zxing-cpp's
write_barcode made a PNG by Pillow, and kivbcd.render(...).to_svg() against
reportlab's barcode drawing written by renderSVG, on the same data.

Every case is timed in short rounds taken in turn (kivbcd, then the peer,
then kivbcd again ...), so that the load of a shared machine falls on both
alike; the table shows each case's fastest round, per symbol. Each peer makes
a picture of the size of kivbcd's label, so that the PNGs hold as many
pixels.

    python3 bench/python_bench.py [--rounds N]
"""
import argparse
import io
import time

import kivbcd
import zxingcpp
from PIL import Image
from reportlab.graphics import renderSVG
from reportlab.graphics.barcode import createBarcodeDrawing

SYMBOLS = [
    # kivbcd symbology, zxing-cpp format, reportlab widget, data
    ("ean13", zxingcpp.BarcodeFormat.EAN13, "EAN13", "400638133393"),
    ("code128", zxingcpp.BarcodeFormat.Code128, "Code128", "AB-1234-cdEF-5678-gh"),
]

# The least peer time / kivbcd time that each comparison aims at.
TARGETS = {"png": 5, "svg": 100}


def per_call(function, calls: int) -> float:
    start = time.perf_counter()
    for _ in range(calls):
        function()
    return (time.perf_counter() - start) / calls


def calls_for(function, seconds: float = 0.02) -> int:
    """Calls that fill about `seconds`, at least one."""
    once = per_call(function, 1)
    return max(1, int(seconds / max(once, 1e-7)))


def fastest(pairs, rounds: int):
    """The fastest round of each function, the functions taken in turn."""
    counts = [calls_for(f) for f in pairs]
    best = [float("inf")] * len(pairs)
    for _ in range(rounds):
        for i, f in enumerate(pairs):
            best[i] = min(best[i], per_call(f, counts[i]))
    return best


def zxing_png(fmt, data, width, height):
    def make():
        pixels = zxingcpp.write_barcode(fmt, data, width=width, height=height)
        out = io.BytesIO()
        Image.fromarray(pixels).save(out, format="PNG")
        return out.getvalue()
    return make


def reportlab_svg(widget, data):
    def make():
        return renderSVG.drawToString(createBarcodeDrawing(widget, value=data))
    return make


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=15, help="rounds of each case (15)")
    args = parser.parse_args()

    rows = []
    for symbology, fmt, widget, data in SYMBOLS:
        label = kivbcd.render(symbology, data)
        ours_png = lambda: kivbcd.render(symbology, data).to_png()
        ours_svg = lambda: kivbcd.render(symbology, data).to_svg()
        ours_array = lambda: numpy_free_view(kivbcd.render(symbology, data))
        peer_png = zxing_png(fmt, data, label.width, label.height)
        peer_array = lambda: zxingcpp.write_barcode(fmt, data, width=label.width,
                                                    height=label.height)
        peer_svg = reportlab_svg(widget, data)
        png, zpng, arr, zarr = fastest([ours_png, peer_png, ours_array, peer_array], args.rounds)
        svg, rsvg = fastest([ours_svg, peer_svg], args.rounds)
        rows.append((symbology, data, "PNG", png, "zxing-cpp + PIL", zpng, TARGETS["png"]))
        rows.append((symbology, data, "SVG", svg, "reportlab", rsvg, TARGETS["svg"]))
        rows.append((symbology, data, "picture in memory", arr, "zxing-cpp array", zarr, None))

    print(f"kivbcd {kivbcd.__version__}, {args.rounds} rounds, the fastest of each case\n")
    print("| symbol | output | kivbcd | peer | peer's time | peer / kivbcd | target |")
    print("|---|---|---:|---|---:|---:|---:|")
    for symbology, data, output, ours, peer, theirs, target in rows:
        ratio = theirs / ours
        goal = f"≥ {target}" + (" met" if ratio >= target else " NOT met") if target else "-"
        print(f"| {symbology} `{data}` | {output} | {ours * 1e6:.1f} µs | {peer} | "
              f"{theirs * 1e6:.1f} µs | {ratio:.1f} | {goal} |")


def numpy_free_view(label):
    """The label's picture as Python sees it: a memoryview, no copy."""
    return label.rows


if __name__ == "__main__":
    main()
