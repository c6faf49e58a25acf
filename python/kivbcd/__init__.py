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

Data is str, or bytes that hold it in UTF-8, in every function: f(s.encode())
is f(s). The record's bytes above 0x7F are str characters, one a byte.
"""
import enum
import errno
import io
import os
import secrets
import stat
from typing import Any, Dict, List, Optional, Union

from ._types import (Barcode, CheckedData, DataError, Error, OptionError, OutputError,
                     Symbology)
from . import _kivbcd
from ._kivbcd import (Label, check_data, check_data_length, check_protocol, control_params,
                      get_barcode, list_symbologies, protocol_limit, symbologies)

__version__ = _kivbcd.VERSION
Label.__module__ = "kivbcd"

__all__ = [
    "render", "Label", "Protocol", "COMPANION", "OPTIONS",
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

# The label library's option table: name (the tool's), keyword, type,
# values, default, help, the formats it applies to.
OPTIONS = _kivbcd.OPTIONS

def render(symbology: str, data: Union[str, bytes], **options: Any) -> Label:
    """The label for ``data`` in ``symbology`` ("ean13", "code128", ...; see
    symbologies()).

    The keyword options are the kivbcd tool's, with underscores for dashes:
    width_index, narrow, module_mm, ratio, check, escapes, gs1_nocheck,
    full_ascii, bearer (ITF: "frame", "bars" or "none"), height, quiet_zone,
    text, no_text, bar_reduction, compliant, dpi, rotate, scale, for PNG, SVG
    and PDF fg and bg ("RRGGBB", bg also "transparent"), and for printer jobs
    printer, label (406x203 dots or "50x25mm"), origin ((x, y) dots), copies
    and cut. None leaves an option at its default.

    The options and their types are the label library's table (OPTIONS):
    flags take bool, whole numbers int or anything with __index__ (such as
    numpy.int64), module_mm a float, ratio "5:2", "2:1", "3:1" (or 1, 2, 3),
    bearer, fg and bg text, label and origin text or a pair of ints. Two options that set one thing
    (width_index, narrow, module_mm; text, no_text) are refused together.

    Raises DataError (with .position where one character is at fault) for data
    the symbology does not take, OptionError (with .option, the keyword) for an
    option's value or one that does not apply, OutputError for a label too
    large, and TypeError for an unknown keyword or a value of the wrong type.
    The GIL is released while the label is made.
    """
    return _kivbcd.render(symbology, data, options)


_write_bytes = Label.write


def _format_for(label: Label, name: Optional[str], format: Optional[str]) -> Optional[str]:
    """format= first, then the file name's extension, then the printer the
    label was made for (a device or FIFO has no telling name)."""
    if format is not None:
        return format
    if name is not None:
        known = _kivbcd.format_of(name)
        if known is not None:
            return known
    return label.printer


def _name_of(file: Any) -> Optional[str]:
    name = getattr(file, "name", None)
    if isinstance(name, (str, bytes, os.PathLike)):
        return os.fsdecode(name)
    return None


def _write_to(label: Label, file: Any, format: Optional[str]) -> None:
    if isinstance(file, io.TextIOBase):
        raise TypeError("the label is bytes: open the file in binary mode ('wb')")
    data = memoryview(_write_bytes(label, _format_for(label, _name_of(file), format) or "png"))
    # An unbuffered file (open(..., buffering=0), a socket's makefile) may
    # take part of the bytes and say how many; others take all or raise.
    while data:
        written = file.write(data)
        if not isinstance(written, int) or written >= len(data):
            break
        data = data[written:]


def _write(self: Label, target: Any = None, format: Optional[str] = None) -> Optional[bytes]:
    """write(format) -> bytes: the file or printer job as bytes; format is
    png, svg, pdf, pbm, zpl, epl, tspl or escpos.

    write(fp, format=None) -> None: the same written to a binary file object,
    as python-barcode's write(fp): in format, else the format the file's name
    tells (.png, .svg, ...), else the label's printer, else PNG."""
    if target is None and format is not None:
        return _write_bytes(self, format)
    if isinstance(target, str):
        if format is not None:
            raise TypeError("write() takes a format name or a file object and format=, not both")
        return _write_bytes(self, target)
    if target is None:
        raise TypeError("write() needs a format name or a file object")
    _write_to(self, target, format)
    return None


def _save(self: Label, target: Any, format: Optional[str] = None) -> None:
    """Writes the label to a file, a device or a file object, in format or
    the format that the name's extension tells (.png, .svg, .pdf, .pbm, .zpl,
    .epl, .tspl, .escpos), else the label's printer.

    A symbolic link is followed and its target written. A regular file is
    written under a temporary name in the same folder and renamed over the
    old one when whole, with the old file's permissions: a failure leaves
    the old file as it was and nothing new. A device or a FIFO (a printer at
    /dev/usb/lp0, a pipe) is written in place as a stream. A file object
    (anything with write()) is given the bytes, as write(fp) does."""
    if hasattr(target, "write"):
        _write_to(self, target, format)
        return
    name = os.fsdecode(target)
    format = _format_for(self, name, format)
    if format is None:
        raise OptionError(f"cannot tell the format of '{name}': use .png, .svg, .pdf, .pbm, "
                          ".zpl, .epl, .tspl or .escpos, or give format=")
    data = _write_bytes(self, format)
    try:
        _replace_or_stream(os.path.realpath(name), data)
    except OSError as error:
        raise OSError(error.errno, f"cannot write '{name}': {error.strerror}") from error


# Flags that only some systems have (a device must not become the
# controlling terminal; no descriptor leaks into a child).
_O_NOCTTY = getattr(os, "O_NOCTTY", 0)
_O_CLOEXEC = getattr(os, "O_CLOEXEC", 0)
_O_BINARY = getattr(os, "O_BINARY", 0)


def _replace_or_stream(path: str, data: bytes) -> None:
    try:
        old: Optional[os.stat_result] = os.stat(path)
    except FileNotFoundError:
        old = None
    if old is not None and stat.S_ISDIR(old.st_mode):
        raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR))
    if old is not None and not stat.S_ISREG(old.st_mode):
        # A device or a FIFO: the bytes go through it, nothing is created.
        with open(os.open(path, os.O_WRONLY | _O_NOCTTY | _O_CLOEXEC), "wb") as stream:
            stream.write(data)
        return
    # A short name, so that a name near the system's limit still has room;
    # O_EXCL, a name nobody else holds; 0o666 less the umask for a new file,
    # as open() gives.
    temporary = os.path.join(os.path.dirname(path), f".kivbcd-{secrets.token_hex(6)}.tmp")
    fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL | _O_CLOEXEC | _O_BINARY, 0o666)
    try:
        with os.fdopen(fd, "wb") as file:
            if old is not None and hasattr(os, "fchmod"):
                os.fchmod(file.fileno(), stat.S_IMODE(old.st_mode))
                if hasattr(os, "fchown") and (old.st_uid, old.st_gid) != (os.getuid(), os.getgid()):
                    try:
                        os.fchown(file.fileno(), old.st_uid, old.st_gid)
                    except PermissionError:
                        pass  # not ours to give away: the new file stays the writer's
            file.write(data)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


Label.write = _write
Label.save = _save
