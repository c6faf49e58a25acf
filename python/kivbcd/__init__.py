"""One-dimensional barcodes as labels of whole printer dots.

    import kivbcd
    label = kivbcd.render("ean13", "400638133393", width_index=1)
    open("ean13.png", "wb").write(label.to_png())   # 1-bit, one pixel a dot
    label.save("ean13.svg")                         # by the extension
    bits = numpy.asarray(label)                     # the picture, not a copy

render() checks and lays out a symbol as a label with the label library that
the kivbcd tool uses; a Label writes PNG, SVG, PDF, PBM and printer jobs (ZPL,
EPL2, TSPL, ESC/POS). get_barcode(), check_data(), protocol_limit(),
check_data_length(), check_protocol() and control_params() are the core's six
functions, for programs that keep to its record.
"""
import enum
import os
import secrets
from typing import Any, Optional, Union

from ._types import (Barcode, CheckedData, DataError, Error, OptionError, OutputError,
                     Symbology)
from . import _kivbcd
from ._kivbcd import (Label, check_data, check_data_length, check_protocol, control_params,
                      get_barcode, list_symbologies, protocol_limit, symbologies)

__version__ = _kivbcd.VERSION
Label.__module__ = "kivbcd"

__all__ = [
    "render", "Label", "Protocol", "COMPANION",
    "Error", "DataError", "OptionError", "OutputError",
    "get_barcode", "check_data", "check_data_length", "check_protocol", "protocol_limit",
    "control_params", "Barcode", "CheckedData", "Symbology", "symbologies", "list_symbologies",
]

# The core's protocol codes, CODE39 = 0 to EAN13_ADDON5 = 12, as kivbcd.h
# defines them. A symbol with two bar heights has its second row at the code
# plus COMPANION.
Protocol = enum.IntEnum("Protocol", _kivbcd.PROTOCOLS, module=__name__)
Protocol.__doc__ = "The core's protocol codes; a second row is at the code plus COMPANION."

COMPANION: int = _kivbcd.COMPANION

# The options whose value is a pair, and how the pair is written.
_PAIRS = {"origin": ",", "label": "x"}


def _text(name: str, value: Any) -> str:
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, (int, float, str)):
        return str(value)
    if name in _PAIRS and isinstance(value, (tuple, list)) and len(value) == 2:
        return _PAIRS[name].join(str(v) for v in value)
    raise TypeError(f"render() option {name.replace('-', '_')} takes "
                    f"{'a pair, ' if name in _PAIRS else ''}a number, str or bool, "
                    f"not {type(value).__name__}")


def render(symbology: str, data: Union[str, bytes], **options: Any) -> Label:
    """The label for ``data`` in ``symbology`` ("ean13", "code128", ...; see
    symbologies()).

    The keyword options are the kivbcd tool's, with underscores for dashes:
    width_index, narrow, ratio ("5:2", "2:1", "3:1"), check, escapes,
    gs1_nocheck, full_ascii, height, quiet_zone, text, bar_reduction, dpi,
    rotate, scale, module_mm, and for printer jobs printer, label (406x203 dots
    or "50x25mm"), origin ((x, y) dots), copies and cut. None leaves an option
    at the symbology's own value.

    Raises DataError (with .position where one character is at fault) for data
    the symbology does not take, OptionError for an option's value or one that
    does not apply, and TypeError for an unknown option. The GIL is released
    while the label is made.
    """
    pairs = [(name.replace("_", "-"), value) for name, value in options.items()
             if value is not None]
    return _kivbcd.render(symbology, data, [(name, _text(name, value)) for name, value in pairs])


def _save(self: Label, path: "Union[str, bytes, os.PathLike]", format: Optional[str] = None) -> None:
    """Writes the label to path in the format its extension names (.png, .svg,
    .pdf, .pbm, .zpl, .epl, .tspl, .escpos) or format= says. The file is
    written under a temporary name beside it and renamed when whole, so that
    a failure leaves nothing behind."""
    name = os.fsdecode(path)
    if format is None:
        format = _kivbcd.format_of(name)
        if format is None:
            raise OptionError(f"cannot tell the format of '{name}': use .png, .svg, .pdf, .pbm, "
                              ".zpl, .epl, .tspl or .escpos, or give format=")
    data = self.write(format)
    temporary = f"{name}.kivbcd-{secrets.token_hex(6)}"
    try:
        # O_EXCL: a name nobody else holds; 0o666 less the umask, as open() gives.
        fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o666)
        try:
            with os.fdopen(fd, "wb") as file:
                file.write(data)
            os.replace(temporary, name)
        except BaseException:
            os.unlink(temporary)
            raise
    except OSError as error:
        raise OSError(error.errno, f"cannot write '{name}': {error.strerror}") from error


Label.save = _save
