# The public interface of kivbcd, with render's options spelled out.
from typing import Any, Dict, List, Literal, Optional, SupportsIndex, Tuple, Union

from ._kivbcd import (Label as Label, check_data as check_data,
                      check_data_length as check_data_length, check_protocol as check_protocol,
                      control_params as control_params, get_barcode as get_barcode,
                      list_symbologies as list_symbologies, protocol_limit as protocol_limit,
                      symbologies as symbologies)
from ._types import (Barcode as Barcode, CheckedData as CheckedData, DataError as DataError,
                     Error as Error, OptionError as OptionError, OutputError as OutputError,
                     Symbology as Symbology)
import enum

__version__: str
COMPANION: int
OPTIONS: List[Dict[str, Any]]

class Protocol(enum.IntEnum):
    CODE39: int
    ITF: int
    UPCA: int
    UPCE: int
    EAN13: int
    EAN8: int
    CODABAR: int
    CODE128: int
    EAN128: int
    POSTNET: int
    ITF_SUM: int
    EAN13_ADDON2: int
    EAN13_ADDON5: int

def render(
    symbology: str,
    data: Union[str, bytes],
    *,
    width_index: Optional[SupportsIndex] = None,
    narrow: Optional[SupportsIndex] = None,
    module_mm: Optional[float] = None,
    ratio: Union[Literal["5:2", "2:1", "3:1", 1, 2, 3], None] = None,
    check: Optional[bool] = None,
    escapes: Optional[bool] = None,
    gs1_nocheck: Optional[bool] = None,
    full_ascii: Optional[bool] = None,
    bearer: Optional[Literal["frame", "bars", "none"]] = None,
    height: Optional[SupportsIndex] = None,
    quiet_zone: Optional[SupportsIndex] = None,
    text: Optional[bool] = None,
    no_text: Optional[bool] = None,
    bar_reduction: Optional[SupportsIndex] = None,
    compliant: Optional[bool] = None,
    dpi: Optional[SupportsIndex] = None,
    rotate: Optional[Literal[0, 90, 180, 270]] = None,
    scale: Optional[SupportsIndex] = None,
    fg: Optional[str] = None,
    bg: Optional[str] = None,
    printer: Optional[Literal["zpl", "epl", "tspl", "escpos"]] = None,
    label: Union[str, Tuple[SupportsIndex, SupportsIndex], None] = None,
    origin: Union[str, Tuple[SupportsIndex, SupportsIndex], None] = None,
    copies: Optional[SupportsIndex] = None,
    cut: Optional[bool] = None,
) -> Label: ...
