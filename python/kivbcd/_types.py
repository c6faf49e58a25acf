"""The exceptions and result types of kivbcd, apart so that the C++ module can
raise and return them while the package is still loading."""
import typing
from typing import Optional


class Error(ValueError):
    """A request that kivbcd refuses: the base of every kivbcd error.
    ``option`` is the keyword of the option it concerns (``"width_index"``),
    or None."""

    option: Optional[str] = None


class DataError(Error):
    """Data the symbology does not take: a character, a length, a check digit,
    a GS1 rule. ``position`` is the character at fault, counted from 1, or None
    when the fault is not one character's."""

    def __init__(self, message: str, position: Optional[int] = None):
        super().__init__(message)
        self.position = position


class OptionError(Error):
    """An option's value, or an option that does not apply to the symbology."""


class OutputError(Error):
    """A label that cannot be written in the format asked for."""


class Barcode(typing.NamedTuple):
    """The results of get_barcode: the record's row, symbol width and text."""

    row: bytes
    """Dot k is bit (k % 8) of byte k // 8, 1 dark; (width + 7) // 8 bytes."""
    width: int
    """The symbol's width in dots."""
    text: str
    """The human-readable characters (the record's bytes as Latin-1)."""

    def dots(self) -> str:
        """The row as '1' (dark) and '0' (light), one character a dot."""
        return "".join("1" if self.row[k // 8] >> (k % 8) & 1 else "0" for k in range(self.width))


class CheckedData(typing.NamedTuple):
    """The results of check_data."""

    ok: bool
    """True when every character was accepted (and, with check_length, the
    length and the Codabar start/stop placement pass)."""
    accepted: str
    """The characters the protocol accepts, in order (Code 39 and Codabar
    letters as capitals)."""


class Symbology(typing.NamedTuple):
    """A symbology the label library draws, as `kivbcd --list` shows it."""

    name: str
    protocol: int
    lengths: str
    width: bool
    ratio: bool
    check: bool
    escapes: bool
    two_heights: bool


# Shown as kivbcd.DataError and so on, where users meet them.
for _type in (Error, DataError, OptionError, OutputError, Barcode, CheckedData, Symbology):
    _type.__module__ = "kivbcd"
del _type
