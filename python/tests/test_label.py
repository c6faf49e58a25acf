"""A Label: its picture shared with numpy, the writers' bytes against the
picture, and the lifetimes of labels and views."""
import gc
import io
import re
import weakref
import xml.etree.ElementTree as ET

import numpy
import pytest
from PIL import Image
import zxingcpp

import kivbcd


@pytest.fixture
def label():
    return kivbcd.render("code128", "AB-1234-cdEF", dpi=300)


def dots(label) -> numpy.ndarray:
    """One uint8 a dot, 1 dark, from the label's shared picture."""
    return numpy.unpackbits(numpy.asarray(label), axis=1, count=label.width)


def test_numpy_view_shares_the_labels_memory(label):
    a = numpy.asarray(label)
    b = numpy.asarray(label.rows)
    assert a.shape == (label.height, label.stride) and a.dtype == numpy.uint8
    assert label.stride == (label.width + 7) // 8
    # Two views of one buffer, not two copies.
    assert a.ctypes.data == b.ctypes.data == numpy.asarray(label).ctypes.data
    assert not a.flags.writeable
    with pytest.raises(ValueError):
        a[0, 0] = 1


def test_a_view_keeps_its_label_alive_and_lets_it_go():
    label = kivbcd.render("ean13", "400638133393")
    expected = numpy.asarray(label).copy()
    gone = weakref.ref(label)
    view = numpy.asarray(label)
    del label
    gc.collect()
    assert gone() is not None
    # Memory freed and reused under a view that pointed into it would show.
    others = [kivbcd.render("code39", "X" * 20, width_index=4).to_png() for _ in range(50)]
    assert numpy.array_equal(view, expected)
    del view, others
    gc.collect()
    assert gone() is None


def test_png_is_one_bit_at_the_dpi_and_equals_the_picture(label):
    image = Image.open(io.BytesIO(label.to_png()))
    assert image.mode == "1" and image.size == (label.width, label.height)
    assert image.info["dpi"] == pytest.approx((300, 300), abs=0.5)
    assert numpy.array_equal(numpy.asarray(image) == 0, dots(label).astype(bool))
    assert numpy.array_equal(numpy.asarray(label.to_image()), numpy.asarray(image))
    assert label._repr_png_() == label.to_png()


def test_scaled_png_has_scale_by_scale_pixels_a_dot():
    one = kivbcd.render("ean8", "1234567")
    three = kivbcd.render("ean8", "1234567", scale=3)
    image = numpy.asarray(Image.open(io.BytesIO(three.to_png())))
    assert image.shape == (one.height * 3, one.width * 3)
    assert numpy.array_equal(image[::3, ::3] == 0, dots(one).astype(bool))


@pytest.mark.parametrize("scale,dpi", [(1, 203), (3, 300)])
def test_the_image_and_the_array_are_the_pngs_picture(scale, dpi):
    label = kivbcd.render("ean13", "400638133393", scale=scale, dpi=dpi)
    png = Image.open(io.BytesIO(label.to_png()))
    image = label.to_image()
    assert image.mode == "1" and image.size == png.size == (label.width * scale, label.height * scale)
    assert numpy.array_equal(numpy.asarray(image), numpy.asarray(png))
    assert image.info["dpi"] == (dpi * scale, dpi * scale)
    assert png.info["dpi"] == pytest.approx(image.info["dpi"], abs=0.5)
    # One element a dot, unpacked from the shared picture: 0 dark, 255 light.
    array = label.to_array()
    assert array.shape == (label.height, label.width) and array.dtype == numpy.uint8
    assert numpy.array_equal(array, numpy.where(dots(label) == 1, 0, 255))
    assert numpy.array_equal(array, numpy.asarray(png.convert("L"))[::scale, ::scale])


def test_zxing_cpp_reads_the_array_as_it_is():
    label = kivbcd.render("code128", "AB-1234", bar_reduction=1)
    assert [(r.format.name, r.text) for r in zxingcpp.read_barcodes(label.to_array())] == [
        ("Code128", "AB-1234")]


def test_pbm_is_the_picture_byte_for_byte(label):
    pbm = label.to_pbm()
    header = f"P4\n{label.width} {label.height}\n".encode()
    assert pbm == header + numpy.asarray(label).tobytes()


def test_svg_and_pdf_are_sized_at_the_dpi(label):
    svg = label.to_svg()
    root = ET.fromstring(svg)
    assert root.get("viewBox") == f"0 0 {label.width} {label.height}"
    assert float(root.get("width").removesuffix("pt")) == pytest.approx(label.width * 72 / 300, abs=1e-3)
    assert label._repr_svg_() == svg.decode()
    pdf = label.to_pdf()
    assert pdf.startswith(b"%PDF-") and pdf.rstrip().endswith(b"%%EOF")
    box = re.search(rb"/MediaBox \[ 0 0 ([0-9.]+) ([0-9.]+) \]", pdf)
    assert (float(box[1]), float(box[2])) == pytest.approx(
        (label.width * 72 / 300, label.height * 72 / 300), abs=0.01)


def test_printer_jobs_and_write_by_name(label):
    zpl = label.to_zpl()
    assert zpl.startswith(b"^XA") and zpl.rstrip().endswith(b"^XZ")
    assert f"^PW{label.width}".encode() in zpl
    for name in ("png", "svg", "pdf", "pbm", "zpl", "epl", "tspl", "escpos"):
        assert label.write(name) == getattr(label, f"to_{name}")()
    copies = kivbcd.render("code128", "AB-1234-cdEF", copies=3).to_zpl()
    assert b"^PQ3" in copies


def test_rotation_turns_the_picture(label):
    turned = kivbcd.render("code128", "AB-1234-cdEF", dpi=300, rotate=90)
    assert (turned.width, turned.height) == (label.height, label.width)
    # Clockwise: the label's bottom left corner comes to the top left.
    assert numpy.array_equal(dots(turned), numpy.rot90(dots(label), k=-1))


def test_properties_and_repr():
    label = kivbcd.render("ean13", "400638133393", width_index=2)
    assert label.symbology == "ean13" and label.module == 4 and label.dpi == 203
    assert label.text == "4 006381 333931"
    assert repr(label) == f"<kivbcd.Label ean13 '4 006381 333931', {label.width}x{label.height} dots>"
    assert "4 006381 333931" in label.preview()
    # Without the text line the label is shorter; the bars stay as they are.
    bare = kivbcd.render("ean13", "400638133393", width_index=2, text=False)
    assert bare.width == label.width and bare.height < label.height
    assert numpy.array_equal(dots(bare)[:bare.height // 2], dots(label)[:bare.height // 2])
