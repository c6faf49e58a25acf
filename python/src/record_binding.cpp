// The core's six functions for programs that keep to the record: a protocol
// code, a width setting and data bytes in, a row of dots, a width and the
// human-readable text out. Where the core refuses a record it gives no
// reason; the reason is worked out here from its other functions, so that
// the Python error names the fault and, for a character, its position.
#include <cstdio>
#include <cstring>
#include <string>

#include "bindings.h"
#include "kivbcd.h"

namespace kivbcd::python {

namespace {

[[noreturn]] void RaiseData(const std::string& message, int position) {
    py::object p = py::none();
    if (position > 0) p = py::int_(position);
    const py::object exception = GetTypes().dataError(message, p);
    PyErr_SetObject(GetTypes().dataError.ptr(), exception.ptr());
    throw py::error_already_set();
}

// The data as the record's bytes. Text is one byte a character: str as
// Latin-1 (the record's code page, which the Codabar markers 0xD5 and 0xD6
// and the Code 128 control bytes need). bytes are that text in UTF-8, as
// render() takes them, so that get_barcode(p, s.encode()) is
// get_barcode(p, s) as render(n, s.encode()) is render(n, s).
std::string RecordBytes(const py::object& data) {
    py::object text = data;
    if (PyBytes_Check(data.ptr())) {
        try {
            text = data.attr("decode")("utf-8");
        } catch (py::error_already_set& e) {
            if (!e.matches(PyExc_UnicodeDecodeError)) throw;
            // The bytes before the first one at fault are whole characters.
            const auto start = e.value().attr("start").cast<py::ssize_t>();
            const std::string bytes = data.cast<std::string>();
            const py::ssize_t before = PyUnicode_GetLength(
                py::bytes(bytes.data(), static_cast<size_t>(start)).attr("decode")("utf-8").ptr());
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X",
                          static_cast<unsigned char>(bytes[static_cast<size_t>(start)]));
            RaiseData(std::string(hex) + " at character " + std::to_string(before + 1) +
                          ": the data is not UTF-8 text (give record bytes as str, one"
                          " character a byte)",
                      static_cast<int>(before + 1));
        }
    }
    if (!PyUnicode_Check(text.ptr())) Raise(PyExc_TypeError, "data must be str or bytes");
    const py::ssize_t n = PyUnicode_GetLength(text.ptr());
    for (py::ssize_t i = 0; i < n; ++i)
        if (PyUnicode_ReadChar(text.ptr(), i) > 0xFF)
            RaiseData("a character beyond Latin-1 at position " + std::to_string(i + 1) +
                          ": the record holds one byte a character",
                      static_cast<int>(i + 1));
    return text.attr("encode")("latin-1").cast<std::string>();
}

// "ean13 (protocol 4)", "ean13, second row (protocol 132)".
std::string ProtocolName(int32_t protocol) {
    const int32_t base = protocol >= BCD_COMPANION ? protocol - BCD_COMPANION : protocol;
    std::string name;
    for (const label::SymbologyInfo& s : label::Symbologies())
        if (s.protocol == base && name.empty()) name = s.name;
    if (name.empty()) return "protocol " + std::to_string(protocol);
    if (protocol >= BCD_COMPANION) name += ", second row";
    return name + " (protocol " + std::to_string(protocol) + ")";
}

// The functions other than Bcd_GetBarcode take the base codes 0 to 12 only.
int32_t BaseProtocol(int32_t protocol) {
    return protocol >= BCD_COMPANION ? protocol - BCD_COMPANION : protocol;
}

int16_t ToInt16(int value, const char* name) {
    if (value < 0 || value > INT16_MAX)
        Raise(GetTypes().error, std::string(name) + " takes 0 to 32767, not " + std::to_string(value));
    return static_cast<int16_t>(value);
}

BcdBarcode MakeRecord(int32_t protocol, const std::string& data, int widthIndex, bool check,
                      int ratio) {
    BcdBarcode r;
    std::memset(&r, 0, sizeof r);
    r.protocol = static_cast<int16_t>(protocol);
    r.widthIndex = ToInt16(widthIndex, "width_index");
    r.checkDigit = check ? 1 : 0;
    r.ratio = ToInt16(ratio, "ratio");
    std::memcpy(r.data, data.data(), data.size());
    r.length = static_cast<int16_t>(data.size());
    return r;
}

// Why the core refused a record whose protocol and size are right.
[[noreturn]] void Explain(const BcdBarcode& record, const std::string& data) {
    const int32_t base = BaseProtocol(record.protocol);
    const int32_t length = static_cast<int32_t>(data.size());
    if (Bcd_CheckDataLength(base, length) != 1) {
        int32_t low = 0;
        int32_t high = 0;
        Bcd_GetProtocolLimit(base, &low, &high);
        RaiseData(std::to_string(length) + " characters: " + ProtocolName(record.protocol) +
                      " takes " + std::to_string(low) + " to " + std::to_string(high),
                  0);
    }
    for (size_t i = 0; i < data.size(); ++i) {
        const char one[2] = {data[i], '\0'};
        char out[2] = {'\0', '\0'};
        if (data[i] == '\0' || Bcd_CheckData(base, one, out, 0, 0) != 1) {
            const auto byte = static_cast<unsigned char>(data[i]);
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", byte);
            const std::string shown =
                byte >= 0x20 && byte < 0x7F ? "'" + std::string(1, data[i]) + "' (" + hex + ")"
                                            : std::string(hex);
            RaiseData(shown + " at position " + std::to_string(i + 1) +
                          " is not a character of " + ProtocolName(record.protocol),
                      static_cast<int>(i + 1));
        }
    }
    BcdBarcode narrowest = record;
    narrowest.widthIndex = 0;
    if (record.widthIndex > 0 && Bcd_GetBarcode(&narrowest) == 1)
        RaiseData("the symbol is wider than " + std::to_string(BCD_IMAGE_SIZE * 8) +
                      " dots at width_index " + std::to_string(record.widthIndex) +
                      "; choose a smaller one",
                  0);
    RaiseData(ProtocolName(record.protocol) +
                  " refused the data: a character out of place (such as a Codabar start or"
                  " stop character), or a symbol wider than 4096 dots or its text longer than 48"
                  " characters",
              0);
}

py::object GetBarcode(int32_t protocol, const py::object& data, int widthIndex, bool check,
                      int ratio) {
    if (Bcd_CheckProtocol(protocol) != 1)
        Raise(GetTypes().error, "unknown protocol code " + std::to_string(protocol));
    const std::string bytes = RecordBytes(data);
    if (bytes.empty()) RaiseData("no data", 0);
    if (bytes.size() > BCD_DATA_SIZE)
        RaiseData(std::to_string(bytes.size()) + " characters: a record holds at most " +
                      std::to_string(BCD_DATA_SIZE),
                  BCD_DATA_SIZE + 1);
    BcdBarcode record = MakeRecord(protocol, bytes, widthIndex, check, ratio);
    if (Bcd_GetBarcode(&record) != 1) Explain(record, bytes);
    const size_t rowBytes = (static_cast<size_t>(record.symbolWidth) + 7) / 8;
    const py::bytes row(reinterpret_cast<const char*>(record.image), rowBytes);
    const py::str text = py::reinterpret_steal<py::str>(PyUnicode_DecodeLatin1(
        reinterpret_cast<const char*>(record.text), record.textLength, nullptr));
    return GetTypes().barcode(row, record.symbolWidth, text);
}

void RequireBase(int32_t protocol, const char* function) {
    if (static_cast<uint32_t>(protocol) > BCD_EAN13_ADDON5)
        Raise(GetTypes().error, std::string(function) + " takes the protocol codes 0 to 12, not " +
                                    std::to_string(protocol));
}

py::object CheckData(int32_t protocol, const py::object& data, bool checkLength, int markerStyle) {
    RequireBase(protocol, "check_data");
    const std::string bytes = RecordBytes(data);
    if (const size_t nul = bytes.find('\0'); nul != std::string::npos)
        RaiseData("a NUL byte at position " + std::to_string(nul + 1) +
                      ": the data is a terminated string",
                  static_cast<int>(nul + 1));
    std::string out(bytes.size() + 1, '\0');
    const bool ok = Bcd_CheckData(protocol, bytes.c_str(), out.data(), checkLength ? 1 : 0,
                                  markerStyle) == 1;
    out.resize(std::strlen(out.c_str()));
    const py::str accepted = py::reinterpret_steal<py::str>(
        PyUnicode_DecodeLatin1(out.data(), static_cast<py::ssize_t>(out.size()), nullptr));
    return GetTypes().checked(ok, accepted);
}

py::tuple ProtocolLimit(int32_t protocol) {
    RequireBase(protocol, "protocol_limit");
    int32_t low = 0;
    int32_t high = 0;
    Bcd_GetProtocolLimit(protocol, &low, &high);
    return py::make_tuple(low, high);
}

py::tuple ControlParams(int32_t protocol) {
    RequireBase(protocol, "control_params");
    BcdControlParam param{};
    Bcd_GetControlParam(protocol, &param);
    py::tuple slots(10);
    for (size_t i = 0; i < 10; ++i) slots[i] = param.slot[i];
    return slots;
}

}  // namespace

void BindRecord(py::module_& m) {
    m.def("get_barcode", &GetBarcode, py::arg("protocol"), py::arg("data"), py::kw_only(),
          py::arg("width_index") = 1, py::arg("check_digit") = false, py::arg("ratio") = 3,
          R"(The core's record rendered: Barcode(row, width, text).

protocol is a code of kivbcd.Protocol, or one plus COMPANION for the second
row of a symbol with two bar heights; data is at most 92 record bytes, given
as str, one character a byte (U+0000 to U+00FF, such as '\xD5' for the
Codabar marker), or as bytes holding that str in UTF-8, as render() takes
bytes. width_index: the narrow element of width_index + 2 dots; ratio 1 gives
5:2, 2 gives 2:1, any other 3:1; check_digit adds the optional check
character. A record the core refuses raises DataError saying why (with the
position of a character it does not take), or Error for an unknown protocol.)");
    m.def("check_data", &CheckData, py::arg("protocol"), py::arg("data"), py::kw_only(),
          py::arg("check_length") = false, py::arg("marker_style") = 0,
          R"(The characters of data that the protocol (0 to 12) accepts: CheckedData(ok, accepted).

ok is True when all were accepted and, with check_length, the length and the
Codabar start/stop placement pass. marker_style 0 lets the markers 0xD5 and
0xD6 through, any other value '>' and '<'.)");
    m.def("protocol_limit", &ProtocolLimit, py::arg("protocol"),
          "The shortest and longest data of a base protocol (0 to 12), as (shortest, longest).");
    m.def("check_data_length",
          [](int32_t protocol, int32_t length) { return Bcd_CheckDataLength(protocol, length) == 1; },
          py::arg("protocol"), py::arg("length"),
          "Whether the protocol takes data of this length.");
    m.def("check_protocol", [](int32_t protocol) { return Bcd_CheckProtocol(protocol) == 1; },
          py::arg("protocol"),
          "Whether protocol is one of the core's 20 codes (13 base codes and 7 second rows).");
    m.def("control_params", &ControlParams, py::arg("protocol"),
          "The ten slots of the protocol's (0 to 12) settings: 5 where one applies, 0 where not;\n"
          "slots 1 and 2 go with ratio and check_digit, 3 and 5 with width_index.");
}

}  // namespace kivbcd::python
