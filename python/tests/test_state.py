"""A Label as a value: pickled (to another process and back), copied, and
compared, equal exactly when it writes the same bytes in every format."""
import copy
import multiprocessing
import pickle
from concurrent.futures import ProcessPoolExecutor

import numpy
import pytest

import kivbcd

FORMATS = ("png", "svg", "pdf", "pbm", "zpl", "epl", "tspl", "escpos")

LABELS = [
    ("ean13+5", "59012341234552495", {}),
    ("code128", "AB-1234-cdEF", {"rotate": 90, "scale": 2, "dpi": 300}),
    ("ean128", "(01)09501101530003(17)250101", {"printer": "zpl", "label": "100x50mm",
                                                "origin": (8, 16), "copies": 2}),
    ("code39", "CODE 39", {"ratio": "5:2", "check": True, "module_mm": 0.5, "text": False}),
    ("postnet", "12345", {"bar_reduction": 1, "quiet_zone": 0}),
    ("itf", "1540014128876", {"check": True, "fg": "003399", "bg": "transparent", "bearer": "bars"}),
    ("ean13", "400638133393", {"compliant": True, "bg": "ffee00"}),
]


def make(case):
    symbology, data, options = case
    return kivbcd.render(symbology, data, **options)


def same(a, b):
    assert numpy.array_equal(numpy.asarray(a), numpy.asarray(b))
    assert (a.width, a.height, a.text, a.symbology, a.module, a.dpi, a.printer) == \
        (b.width, b.height, b.text, b.symbology, b.module, b.dpi, b.printer)
    # A format an option of the label does not apply to is refused alike.
    for name in FORMATS:
        assert written(a, name) == written(b, name), name


def written(label, name):
    try:
        return label.write(name)
    except kivbcd.OptionError as error:
        return str(error)


@pytest.mark.parametrize("case", LABELS, ids=[c[0] for c in LABELS])
def test_pickled_and_copied_labels_write_the_same_bytes(case):
    label = make(case)
    for other in (pickle.loads(pickle.dumps(label, protocol)) for protocol in (2, pickle.HIGHEST_PROTOCOL)):
        same(other, label)
        assert other == label and hash(other) == hash(label)
    for other in (copy.copy(label), copy.deepcopy(label)):
        assert other is not label and other == label
        same(other, label)


def test_equal_exactly_when_made_alike():
    labels = [make(case) for case in LABELS]
    again = [make(case) for case in LABELS]
    assert labels == again and [hash(x) for x in labels] == [hash(x) for x in again]
    # Every pair of different cases differs; so do labels that differ only
    # in what a writer reads (the dpi of the PNG and SVG, the job's copies).
    assert all(a != b for i, a in enumerate(labels) for b in labels[i + 1:])
    base = kivbcd.render("ean13", "400638133393")
    for options in ({"dpi": 300}, {"printer": "zpl", "copies": 2}, {"scale": 2}):
        assert kivbcd.render("ean13", "400638133393", **options) != base
    assert base != "ean13" and base != base.to_png()
    assert len({base, make(LABELS[0]), kivbcd.render("ean13", "400638133393")}) == 2


def render_in_child(case):
    return make(case)


def test_labels_come_back_from_a_process_pool():
    # "spawn": the child imports kivbcd afresh, as on Windows and macOS.
    with ProcessPoolExecutor(max_workers=2, mp_context=multiprocessing.get_context("spawn")) as pool:
        back = list(pool.map(render_in_child, LABELS))
    for label, case in zip(back, LABELS):
        assert label == make(case)
        same(label, make(case))


@pytest.mark.parametrize("state,words", [
    ((2, "ean13"), "has 2 items, not 7"),
    ((99,), "another version"),
])
def test_a_broken_state_is_refused(state, words):
    with pytest.raises(ValueError, match=words):
        kivbcd.Label.__new__(kivbcd.Label).__setstate__(state)


def test_a_state_whose_picture_does_not_fit_is_refused():
    version, symbology, text, layout, options, (width, height, stride, bits), warnings = \
        kivbcd.render("ean8", "1234567").__getstate__()
    for picture in ((width, height, stride, bits[:-1]), (width + 8, height, stride, bits)):
        state = (version, symbology, text, layout, options, picture, warnings)
        with pytest.raises(ValueError, match="picture's size"):
            kivbcd.Label.__new__(kivbcd.Label).__setstate__(state)
