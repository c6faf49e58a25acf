"""Refusals: the label library's one-line messages as Python exceptions of
the right class, with the position of the character at fault."""
import os

import pytest

import kivbcd

# symbology, data, options, the character at fault (from 1, None for none),
# words of the message.
DATA_ERRORS = [
    ("ean13", "4006381x3393", {}, 8, "'x'"),
    ("ean13", "4006381333", {}, None, "10 characters"),
    ("code39", "abc*", {}, 4, "'*'"),
    ("codabar", "A123A4B", {}, 5, "'A'"),
    ("code128", "caf\u00e9\u20ac", {}, 5, "'\u20ac'"),
    ("code128", "A\\q", {"escapes": True}, 2, "escape"),
    ("ean128", "(01)0950110153000", {}, 5, "(01)"),
    ("postnet", "1234", {}, None, "5, 9 or 11"),
]


@pytest.mark.parametrize("symbology,data,options,position,words", DATA_ERRORS,
                         ids=[f"{c[0]}-{c[1]}" for c in DATA_ERRORS])
def test_data_errors_carry_message_and_position(symbology, data, options, position, words):
    with pytest.raises(kivbcd.DataError) as caught:
        kivbcd.render(symbology, data, **options)
    error = caught.value
    assert isinstance(error, ValueError)
    assert error.position == position
    assert words in str(error)
    assert "\n" not in str(error)


OPTION_ERRORS = [
    ({"ratio": "2:1"}, "ratio does not apply to ean13"),
    ({"check": True}, "check does not apply to ean13"),
    ({"rotate": 45}, "rotate takes 0, 90, 180 or 270"),
    ({"width_index": 201}, "^width_index takes a whole number from 0 to 200"),
    ({"bar_reduction": 3}, "^bar_reduction 3 takes more than a third of the narrowest bar"),
    ({"height": 14, "width_index": 1}, "^height 14 dots is too short to scan"),
    ({"dpi": 600, "compliant": True}, "below the 0.264 mm GS1 allows"),
    ({"fg": "red"}, "^fg takes a colour as RRGGBB"),
    ({"dpi": 5}, "dpi takes a whole number from 10 to 10000"),
    ({"label": "50by25"}, "label takes"),
]


@pytest.mark.parametrize("options,message", OPTION_ERRORS)
def test_option_errors(options, message):
    with pytest.raises(kivbcd.OptionError, match=message) as caught:
        kivbcd.render("ean13", "400638133393", **options)
    assert isinstance(caught.value, ValueError)


def test_unknown_symbology_and_keyword():
    with pytest.raises(kivbcd.OptionError, match="unknown symbology 'ean14'"):
        kivbcd.render("ean14", "1")
    with pytest.raises(TypeError, match="unexpected keyword argument 'heigth'"):
        kivbcd.render("ean13", "400638133393", heigth=80)
    with pytest.raises(TypeError, match="height"):
        kivbcd.render("ean13", "400638133393", height=[80])


def test_unknown_format_and_unwritable_file_leave_nothing(tmp_path):
    label = kivbcd.render("ean13", "400638133393")
    with pytest.raises(kivbcd.OptionError, match="unknown format 'gif'"):
        label.write("gif")
    with pytest.raises(kivbcd.OptionError, match="cannot tell the format of"):
        label.save(tmp_path / "ean13.gif")
    with pytest.raises(OSError, match="cannot write"):
        label.save(tmp_path / "missing" / "ean13.png")
    assert os.listdir(tmp_path) == []


def test_save_writes_the_whole_file_by_its_extension(tmp_path):
    label = kivbcd.render("code128", "AB-1234")
    label.save(tmp_path / "a.png")
    label.save(str(tmp_path / "b.job"), format="zpl")
    assert (tmp_path / "a.png").read_bytes() == label.to_png()
    assert (tmp_path / "b.job").read_bytes() == label.to_zpl()
    assert sorted(os.listdir(tmp_path)) == ["a.png", "b.job"]


def test_warnings_outside_the_gs1_table():
    assert kivbcd.render("ean13", "400638133393").warnings == []
    warnings = kivbcd.render("ean13", "400638133393", dpi=600).warnings
    assert len(warnings) == 1 and "below the 0.264 mm GS1 allows" in warnings[0]
