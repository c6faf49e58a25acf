#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets (fuzz/corpus/<target>/) from the
cases of the unit tests. Run it again after adding a case; the files are
committed."""
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def record(protocol, data, width_index=0, check_digit=0, ratio=2, length=None, text=b""):
    """The first bytes of a BcdBarcode (protocol to length); with `text`, the
    whole record with text already holding those bytes."""
    if isinstance(data, str):
        data = data.encode("latin-1")
    if length is None:
        length = len(data)
    head = struct.pack("<hhhh", protocol, width_index, check_digit, ratio)
    head += data[:92].ljust(92, b"\0") + struct.pack("<h", length)
    if not text:
        return head
    image = bytes(512)
    return head + image + struct.pack("<h", 0) + text.ljust(48, b"\0") + struct.pack("<h", 0)


GET_BARCODE = {
    "code39_a": record(0, "A"),
    "code39_a_check": record(0, "A", check_digit=1),
    "code39_code39_ratio0": record(0, "CODE 39", check_digit=1, ratio=0),
    "code39_ab_ratio1": record(0, "AB", width_index=1, ratio=1),
    "code39_lower_star": record(0, "a*%", check_digit=1),
    "code39_longest": record(0, "A" * 30, width_index=5, check_digit=1, ratio=3),
    "code39_text_kept": record(0, "A", text=b"*AB*"),
    "codabar_a1b": record(6, "A1B"),
    "codabar_check": record(6, "A40156B", check_digit=1, ratio=0),
    "codabar_colon": record(6, "a:b", width_index=1, check_digit=1, ratio=1),
    "itf_1234": record(1, "1234"),
    "itf_odd_check": record(1, "123456", check_digit=1),
    "itf_ratio1": record(1, "12", width_index=1, ratio=1),
    "itf_sum_12345": record(10, "12345"),
    "itf_sum_987": record(10, "987", width_index=2),
    "code128_1234": record(7, "1234"),
    "code128_12345": record(7, "12345"),
    "code128_mixed": record(7, "AB1234cd"),
    "code128_controls": record(7, b"\xb0A\xcf\xd1\xd2\xd3\xd4a"),
    "code128_z30": record(7, "z" * 30),
    "code128_ab_wide": record(7, "Ab", width_index=1),
    "ean128_gs1": record(8, "0112345678901231"),
    "ean128_fnc1": record(8, b"\xd1" + b"1" * 29),
    "upca": record(2, "03600029145"),
    "upca_row2": record(130, "03600029145"),
    "ean13": record(4, "590123412345"),
    "ean13_row2": record(132, "590123412345"),
    "ean13_long": record(4, "590123412345", length=100),
    "ean13_wide": record(4, "590123412345", width_index=1),
    "ean8": record(5, "9638507"),
    "ean8_row2": record(133, "9638507"),
    "upce": record(3, "123456"),
    "upce_row2": record(131, "123456"),
    "upce_widest": record(3, "123456", width_index=78),
    "addon2": record(11, "59012341234512"),
    "addon2_row2": record(139, "59012341234512"),
    "addon2_widest": record(11, "59012341234512", width_index=31),
    "addon5": record(12, "59012341234552495"),
    "addon5_row2": record(140, "59012341234552495"),
    "addon5_widest": record(12, "59012341234552495", width_index=25),
    "postnet_5": record(9, "12345"),
    "postnet_bars": record(137, "12345"),
    "postnet_11": record(9, "12345678901"),
    "refused_134": record(134, "1234"),
    "refused_empty": record(0, "A", length=0),
    "refused_negative": record(0, "A", length=-5),
    "refused_width": record(0, "1234", width_index=200),
    "refused_text": record(0, "A" * 46, check_digit=1),
}


def check(protocol, check_length, marker_style, code_page, prefix, text):
    """The check_data layout: protocol index, flags, prefix length, prefix,
    text."""
    protocols = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 130, 132, 137, -1]
    code_pages = {"exported": 0, 1252: 1, 932: 2, 936: 3, 949: 4, 950: 5}
    flags = [0, 1].index(check_length) | ([0, 1].index(marker_style) << 2)
    flags |= code_pages[code_page] << 4
    if isinstance(text, str):
        text = text.encode("latin-1")
    if isinstance(prefix, str):
        prefix = prefix.encode("latin-1")
    return bytes([protocols.index(protocol), flags, len(prefix)]) + prefix + text


CHECK_DATA = {
    "code39_lower": check(0, 1, 0, "exported", "", "abc-12"),
    "code39_space": check(0, 1, 0, "exported", "", "code 39"),
    "code39_hash": check(0, 0, 0, "exported", "", "AB#C"),
    "code39_star": check(0, 1, 0, "exported", "", "*AB*"),
    "code39_markers": check(0, 1, 1, "exported", "", ">AB<"),
    "ean13_digits": check(4, 1, 0, "exported", "", "400638133393"),
    "ean13_short": check(4, 1, 0, "exported", "", "40063813339"),
    "ean13_markers": check(4, 1, 1, "exported", "", ">400638133393<"),
    "postnet_markers": check(9, 1, 0, "exported", "", b"\xd512345\xd6"),
    "postnet_7": check(9, 1, 0, "exported", "", "1234567"),
    "itf_sum_5": check(10, 1, 0, "exported", "", "12345"),
    "itf_letter": check(1, 0, 0, "exported", "", "12a"),
    "codabar_lower": check(6, 1, 0, "exported", "", "a123b"),
    "codabar_stop": check(6, 1, 0, "exported", "", "A12B3"),
    "codabar_inside": check(6, 1, 0, "exported", "", "A1C2B"),
    "codabar_markers": check(6, 1, 0, "exported", "", b"\xd5A12B\xd6"),
    "codabar_markers_gt": check(6, 1, 1, "exported", "", ">A1B<"),
    "codabar_marker_inside": check(6, 1, 0, "exported", "", b"A1\xd5B"),
    "codabar_two_markers": check(6, 1, 0, "exported", "", b"\xd5\xd5A1B"),
    "codabar_prefix": check(6, 1, 0, "exported", "B1", "2A"),
    "code128_lt": check(7, 1, 1, "exported", "", "a<b"),
    "code128_marker": check(7, 1, 0, "exported", "", b"AB\xd5"),
    "code128_bytes": check(7, 0, 0, "exported", "", b"\xb0\xd0\xd1\x7f\x1f"),
    "ean128_fnc1": check(8, 1, 0, "exported", "", b"\xd1" + b"1" * 29),
    "addon5": check(12, 1, 0, "exported", "", "12345678901234567"),
    "sjis": check(4, 0, 0, 932, "", b"12\x82\xa03"),
    "sjis_lone_lead": check(4, 0, 0, 932, "", b"12\x82"),
    "gbk_code128": check(7, 1, 0, 936, "", b"A\xb0B\xd5C"),
    "big5_codabar": check(6, 1, 1, 950, "A", b"1\xa4\xa4B"),
    "korean_prefix": check(0, 1, 0, 949, "XY", "ab\xb0\xb1cd"),
    "cp1252": check(7, 1, 0, 1252, "", b"\x81\xb0\xd4"),
    "companion": check(130, 1, 0, "exported", "keep", "123"),
    "negative": check(-1, 0, 0, 932, "", "1"),
    "empty": check(2, 1, 0, "exported", "", ""),
}


def ints(*values):
    return b"".join(struct.pack("<i", v) for v in values)


OTHER_EXPORTS = {"protocol_%d" % p: ints(p, length, *([7] * 10), 9, 9)
                 for p, length in [(0, 30), (0, 31), (1, 1), (2, 11), (3, 6), (4, 12), (5, 7),
                                   (6, 3), (7, 0), (8, -1), (9, 5), (10, 15), (11, 14),
                                   (12, 17), (13, 12), (130, 12), (132, 12), (-1, 1)]}
OTHER_EXPORTS["protocol_min"] = ints(-2147483648, 2147483647)

def request(protocol, data, width_index=0, check_digit=0, ratio=2, row_bytes=4096, text_size=4096):
    """A core::Encode request: the four fields, the row and text sizes, then
    the data (the sizes as the target reads them: a multiple of 4 below the
    largest is taken as it is)."""
    if isinstance(data, str):
        data = data.encode("latin-1")
    return struct.pack("<hhhhHH", protocol, width_index, check_digit, ratio, row_bytes,
                       text_size) + data


# Long symbols in the core's own buffers, and the record's sizes.
CORE_ENCODE = {
    "code128_long": request(7, "AB-1234-cdEF-" * 20),
    "code128_digits": request(7, "0123456789" * 60),
    "gs1_48": request(8, b"0109501101530003" + b"\xd1" + b"10ABCDEFGHIJKLMNOPQRST" + b"\xd1"
                      + b"21123456789"),
    "code39_long": request(0, "CODE39-" * 30, check_digit=1, ratio=3),
    "codabar_long": request(6, "A" + "0123456789-$:/.+" * 20 + "B", check_digit=1),
    "itf_long": request(1, "1234567890" * 20, check_digit=1),
    "postnet_long": request(9, "1234567890" * 30),
    "ean13_small_row": request(4, "590123412345", row_bytes=100, text_size=12),
    "record_sizes": request(7, "AB-1234-cdEF-5678-gh", width_index=1, row_bytes=512, text_size=48),
    "row_just_short": request(7, "A" * 40, width_index=3, row_bytes=312),
}


# Request targets of `kivbcd serve`: every option name, encodings, refusals.
SERVE_TARGET = {
    "ean13_png": b"/ean13/400638133393.png",
    "ean13_options": b"/ean13/400638133393.png?width-index=2&dpi=300&height=120&text=0"
                     b"&rotate=90&bar-reduction=1",
    "flags": b"/code39/CODE%2039.svg?check&full-ascii=1&escapes=true&no-text=&quiet-zone=10",
    "print": b"/code128/Hello.zpl?label-width=400&label-height=200&origin-x=10&origin-y=5"
             b"&copies=2&cut=1&scale=2&narrow=3&ratio=2&gs1-nocheck=0",
    "encoded": b"/code128/A%20B+C%2FD%C3%A9.pdf?d%70i=600&text=+0",
    "gs1": b"/gs1-128/(01)09501101530003(10)ABC123.pbm",
    "bad_percent": b"/ean13/40%G6.png?dpi=%3",
    "unknown": b"/qrcode/x.gif?=1&&",
    "no_extension": b"/ean13/400638133393?dpi=203",
}


def main():
    for target, seeds in (("get_barcode", GET_BARCODE), ("check_data", CHECK_DATA),
                          ("other_exports", OTHER_EXPORTS), ("core_encode", CORE_ENCODE),
                          ("serve_target", SERVE_TARGET)):
        folder = os.path.join(HERE, "corpus", target)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for name, content in seeds.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(content)


if __name__ == "__main__":
    main()
