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


def test_values_are_typed_at_the_edge():
    numpy = pytest.importorskip("numpy")

    class Index:
        def __index__(self):
            return 4

    # Anything with __index__ is a whole number.
    for width in (numpy.int64(4), numpy.uint8(4), Index(), 4):
        assert kivbcd.render("code128", "AB", width_index=width).module == 6
    assert kivbcd.render("code128", "AB", module_mm=numpy.float64(0.5)).module == 4
    assert kivbcd.render("code128", "AB", module_mm=1).module == 8
    assert kivbcd.render("code128", "AB", label=(400, 300), copies=numpy.int32(2)).to_zpl()
    assert kivbcd.render("code39", "AB", check=numpy.bool_(True)).text == kivbcd.render(
        "code39", "AB", check=True).text
    # Wrong types: a TypeError naming the option and what it takes, no
    # signature dump.
    WRONG = [({"height": 80.0}, "height takes a whole number from 1 to 10000, not float"),
             ({"height": "80"}, "height takes a whole number from 1 to 10000, not str"),
             ({"height": True}, "height takes a whole number from 1 to 10000, not bool"),
             ({"check": 1}, "check takes true or false, not int"),
             ({"ratio": 2.0}, "ratio takes 5:2, 2:1 or 3:1, not float"),
             ({"label": {"w": 1}}, "label takes WxH"),
             ({"origin": (1.5, 2)}, "origin takes X,Y")]
    for options, message in WRONG:
        with pytest.raises(TypeError) as caught:
            kivbcd.render("code39", "AB", **options)
        assert str(caught.value).startswith(message), str(caught.value)
        assert "Invoked with" not in str(caught.value)
    with pytest.raises(TypeError, match=r"^render\(\) symbology takes a str"):
        kivbcd.render(13, "AB")
    with pytest.raises(TypeError, match=r"^render\(\) data takes str or bytes, not int"):
        kivbcd.render("code39", 12)
    with pytest.raises(TypeError, match=r"^write\(\) needs a format name"):
        kivbcd.render("code39", "AB").write(None)
    # Huge numbers are outside the range, not wrapped into it.
    with pytest.raises(kivbcd.OptionError, match="^height takes"):
        kivbcd.render("code39", "AB", height=2**64 + 80)


def test_options_that_set_one_thing_or_do_not_apply():
    for options in ({"module_mm": 0.5, "narrow": 2}, {"narrow": 2, "module_mm": 0.5},
                    {"width_index": 1, "narrow": 5}, {"text": True, "no_text": True}):
        with pytest.raises(kivbcd.OptionError, match="both set") as caught:
            kivbcd.render("code128", "AB", **options)
        assert caught.value.option in options
        assert "--" not in str(caught.value)
    with pytest.raises(kivbcd.OptionError, match="^printer does not apply to png") as caught:
        kivbcd.render("code128", "AB", printer="escpos").to_png()
    assert caught.value.option == "printer"
    with pytest.raises(kivbcd.OutputError, match="copies") as caught:
        kivbcd.render("code128", "AB", copies=65535).to_escpos()
    assert caught.value.option == "copies"


def test_symbology_names_as_people_type_them():
    for name in ("EAN13", "EAN-13", "ean_13"):
        assert kivbcd.render(name, "400638133393").symbology == "ean13"
    assert kivbcd.render("gs1_128", "(01)09501101530003").symbology == "ean128"
    assert kivbcd.render("UPC-A", "03600029145").symbology == "upca"
    assert kivbcd.render("interleaved2of5", "1234").symbology == "itf"
    with pytest.raises(kivbcd.OptionError, match="the symbologies are code39, itf"):
        kivbcd.render("qr", "1")


def test_stubs_follow_the_option_table():
    """__init__.pyi's render() keywords are the table's, with its types."""
    import ast
    import inspect
    stub = os.path.join(os.path.dirname(kivbcd.__file__), "__init__.pyi")
    tree = ast.parse(open(stub).read())
    render = next(n for n in tree.body if isinstance(n, ast.FunctionDef) and n.name == "render")
    keywords = {a.arg: ast.unparse(a.annotation) for a in render.args.kwonlyargs}
    table = {o["keyword"]: o for o in kivbcd.OPTIONS}
    assert list(keywords) == list(table)
    wanted = {"flag": "bool", "int": "SupportsIndex", "decimal": "float", "choice": "Literal",
              "size": "str", "point": "str", "colour": "str"}
    for keyword, annotation in keywords.items():
        option = table[keyword]
        if keyword == "rotate":
            assert "Literal[0, 90, 180, 270]" in annotation
        else:
            assert wanted[option["type"]] in annotation, (keyword, annotation)
    # The docstring of render names every keyword.
    doc = inspect.getdoc(kivbcd.render)
    for keyword in table:
        assert keyword in doc, keyword
