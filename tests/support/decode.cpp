#include "support/decode.h"

#include <zbar.h>

#define ZX_USE_UTF8 1
#include <ZXing/BarcodeFormat.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace kivbcd::testing {

using namespace zbar;  // zbar.h puts its C interface in namespace zbar for C++

namespace {

constexpr uint8_t kDark = 0;
constexpr uint8_t kLight = 255;

bool DotIsDark(const uint8_t* image, int k) { return ((image[k / 8] >> (k % 8)) & 1) != 0; }

// zbar ---------------------------------------------------------------------

struct ZbarScannerDeleter {
    void operator()(zbar_image_scanner_t* scanner) const { zbar_image_scanner_destroy(scanner); }
};
struct ZbarImageDeleter {
    void operator()(zbar_image_t* image) const { zbar_image_destroy(image); }
};
using ZbarScanner = std::unique_ptr<zbar_image_scanner_t, ZbarScannerDeleter>;
using ZbarImage = std::unique_ptr<zbar_image_t, ZbarImageDeleter>;

void EnableZbar(zbar_image_scanner_t* scanner, zbar_symbol_type_t symbology, bool on = true) {
    zbar_image_scanner_set_config(scanner, symbology, ZBAR_CFG_ENABLE, on ? 1 : 0);
}

ZbarScanner MakeZbarScanner(const DecodeOptions& options) {
    ZbarScanner scanner(zbar_image_scanner_create());
    zbar_image_scanner_t* s = scanner.get();
    zbar_image_scanner_set_config(s, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    for (zbar_symbol_type_t symbology : {ZBAR_EAN8, ZBAR_EAN13, ZBAR_UPCA, ZBAR_I25, ZBAR_CODABAR,
                                         ZBAR_CODE39, ZBAR_CODE93, ZBAR_CODE128})
        EnableZbar(s, symbology);
    EnableZbar(s, ZBAR_UPCE, options.upce);
    EnableZbar(s, ZBAR_EAN2, options.addOns);
    EnableZbar(s, ZBAR_EAN5, options.addOns);
    // Without this zbar reports an add-on as a symbol of its own.
    EnableZbar(s, ZBAR_COMPOSITE, options.addOns);
    if (options.itfMinLength2) zbar_image_scanner_set_config(s, ZBAR_I25, ZBAR_CFG_MIN_LEN, 2);
    // Only the QR/SQ decoders transcode, but ask every decoder for bytes.
    zbar_image_scanner_set_config(s, ZBAR_NONE, ZBAR_CFG_BINARY, 1);
    return scanner;
}

std::string ZbarData(const zbar_symbol_t* symbol) {
    return std::string(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol));
}

std::string ZbarAddOn(const zbar_symbol_t* symbol) {
    const zbar_symbol_set_t* parts = zbar_symbol_get_components(symbol);
    if (parts == nullptr) return {};
    for (const zbar_symbol_t* part = zbar_symbol_set_first_symbol(parts); part != nullptr;
         part = zbar_symbol_next(part)) {
        const zbar_symbol_type_t type = zbar_symbol_get_type(part);
        if (type == ZBAR_EAN2 || type == ZBAR_EAN5) return ZbarData(part);
    }
    return {};
}

// Codabar start/stop are the letters A to D (zbar always keeps them).
std::string StripCodabarStartStop(const std::string& text) {
    if (text.size() < 2) return text;
    return text.substr(1, text.size() - 2);
}

// zxing-cpp ------------------------------------------------------------------

ZXing::DecodeHints ZxingHints(const DecodeOptions& options) {
    using ZXing::BarcodeFormat;
    ZXing::DecodeHints hints;
    hints.setFormats(BarcodeFormat::Codabar | BarcodeFormat::Code39 | BarcodeFormat::Code93 |
                     BarcodeFormat::Code128 | BarcodeFormat::EAN8 | BarcodeFormat::EAN13 |
                     BarcodeFormat::ITF | BarcodeFormat::UPCA |
                     (options.upce ? BarcodeFormat::UPCE : BarcodeFormat::None));
    hints.setTryHarder(true);
    hints.setTryRotate(false);     // the bars are vertical
    hints.setTryDownscale(false);  // one dot is one pixel
    hints.setValidateCode39CheckSum(options.code39Check);
    hints.setTryCode39ExtendedMode(options.code39Extended);
    hints.setReturnCodabarStartEnd(options.codabarStartStop);
    hints.setEanAddOnSymbol(options.addOns ? ZXing::EanAddOnSymbol::Read
                                           : ZXing::EanAddOnSymbol::Ignore);
    return hints;
}

bool IsEanUpc(ZXing::BarcodeFormat format) {
    using ZXing::BarcodeFormat;
    return format == BarcodeFormat::EAN8 || format == BarcodeFormat::EAN13 ||
           format == BarcodeFormat::UPCA || format == BarcodeFormat::UPCE;
}

// zxing-cpp joins an add-on to the main digits with a space.
void SplitZxingAddOn(Decoded& symbol) {
    const size_t space = symbol.text.find(' ');
    if (space == std::string::npos) return;
    symbol.addOn = symbol.text.substr(space + 1);
    symbol.text.erase(space, 1);
}

bool Matches(const Decoded& got, const Decoded& expected) {
    return got.text == expected.text && got.gs1 == expected.gs1 &&
           (expected.symbology.empty() || got.symbology == expected.symbology) &&
           (expected.symbologyIdentifier.empty() ||
            got.symbologyIdentifier == expected.symbologyIdentifier) &&
           (expected.addOn.empty() || got.addOn == expected.addOn);
}

std::string DescribeOne(const Decoded& s) {
    std::string out = s.symbology + " \"" + Printable(s.text) + "\"";
    if (s.gs1) out += " gs1";
    if (!s.symbologyIdentifier.empty()) out += " " + s.symbologyIdentifier;
    if (!s.addOn.empty()) out += " add-on \"" + s.addOn + "\"";
    return out;
}

}  // namespace

Picture RowToPicture(const uint8_t* image, int dots, int quietDots, int height) {
    Picture picture;
    picture.width = dots + 2 * quietDots;
    picture.height = height;
    std::vector<uint8_t> line(static_cast<size_t>(picture.width), kLight);
    for (int k = 0; k < dots; ++k)
        if (DotIsDark(image, k)) line[static_cast<size_t>(quietDots + k)] = kDark;
    picture.pixels.reserve(line.size() * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) picture.pixels.insert(picture.pixels.end(), line.begin(), line.end());
    return picture;
}

Picture RecordToPicture(const BcdBarcode& barcode, int quietModules, int dots) {
    const int drawn = dots >= 0 ? dots : barcode.symbolWidth;
    const int narrow = barcode.widthIndex + 2;
    return RowToPicture(barcode.image, std::min(drawn, BCD_IMAGE_SIZE * 8),
                        std::max(quietModules * narrow, 10));
}

std::vector<Decoded> DecodeWithZbar(const Picture& picture, const DecodeOptions& options) {
    ZbarScanner scanner = MakeZbarScanner(options);
    ZbarImage image(zbar_image_create());
    zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image.get(), static_cast<unsigned>(picture.width),
                        static_cast<unsigned>(picture.height));
    zbar_image_set_data(image.get(), picture.pixels.data(), picture.pixels.size(), nullptr);

    std::vector<Decoded> out;
    if (zbar_scan_image(scanner.get(), image.get()) <= 0) return out;
    for (const zbar_symbol_t* symbol = zbar_image_first_symbol(image.get()); symbol != nullptr;
         symbol = zbar_symbol_next(symbol)) {
        Decoded d;
        const zbar_symbol_type_t type = zbar_symbol_get_type(symbol);
        d.symbology = zbar_get_symbol_name(type);
        d.text = ZbarData(symbol);
        d.gs1 = (zbar_symbol_get_modifiers(symbol) & (1u << ZBAR_MOD_GS1)) != 0;
        d.addOn = ZbarAddOn(symbol);
        if (type == ZBAR_CODABAR && !options.codabarStartStop) d.text = StripCodabarStartStop(d.text);
        out.push_back(std::move(d));
    }
    return out;
}

std::vector<Decoded> DecodeWithZxing(const Picture& picture, const DecodeOptions& options) {
    const ZXing::ImageView view(picture.pixels.data(), picture.width, picture.height,
                                ZXing::ImageFormat::Lum);
    std::vector<Decoded> out;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, ZxingHints(options))) {
        if (!result.isValid()) continue;
        Decoded d;
        d.symbology = ZXing::ToString(result.format());
        const ZXing::ByteArray& bytes = result.bytes();
        d.text.assign(bytes.begin(), bytes.end());
        d.gs1 = result.contentType() == ZXing::ContentType::GS1;
        d.symbologyIdentifier = result.symbologyIdentifier();
        if (options.addOns && IsEanUpc(result.format())) SplitZxingAddOn(d);
        out.push_back(std::move(d));
    }
    return out;
}

const char* DecoderName(Decoder decoder) { return decoder == Decoder::Zbar ? "zbar" : "zxing-cpp"; }

std::vector<Decoded> Decode(Decoder decoder, const Picture& picture, const DecodeOptions& options) {
    return decoder == Decoder::Zbar ? DecodeWithZbar(picture, options)
                                    : DecodeWithZxing(picture, options);
}

BcdBarcode MakeBarcode(int protocol, std::string_view data, int widthIndex, int checkDigit,
                       int ratio) {
    BcdBarcode r;
    std::memset(&r, 0, sizeof r);
    r.protocol = static_cast<int16_t>(protocol);
    r.widthIndex = static_cast<int16_t>(widthIndex);
    r.checkDigit = static_cast<int16_t>(checkDigit);
    r.ratio = static_cast<int16_t>(ratio);
    const size_t n = std::min(data.size(), sizeof r.data);
    std::memcpy(r.data, data.data(), n);
    r.length = static_cast<int16_t>(data.size());
    return r;
}

bool Render(BcdBarcode& barcode) { return Bcd_GetBarcode(&barcode) == 1; }

std::string Printable(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            out += hex;
        }
    }
    return out;
}

std::string Describe(const std::vector<Decoded>& symbols) {
    if (symbols.empty()) return "nothing";
    std::string out;
    for (const Decoded& s : symbols) out += "\n  " + DescribeOne(s);
    return out;
}

Decoded Expected(std::string symbology, std::string text, bool gs1,
                 std::string symbologyIdentifier, std::string addOn) {
    Decoded d;
    d.symbology = std::move(symbology);
    d.text = std::move(text);
    d.gs1 = gs1;
    d.symbologyIdentifier = std::move(symbologyIdentifier);
    d.addOn = std::move(addOn);
    return d;
}

::testing::AssertionResult DecodesTo(Decoder decoder, const Picture& picture,
                                     const Decoded& expected, const DecodeOptions& options) {
    const std::vector<Decoded> got = Decode(decoder, picture, options);
    if (got.size() == 1 && Matches(got.front(), expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << DecoderName(decoder) << " expected "
                                         << DescribeOne(expected) << ", read " << Describe(got);
}

::testing::AssertionResult DecodesToNothing(Decoder decoder, const Picture& picture,
                                            const DecodeOptions& options) {
    const std::vector<Decoded> got = Decode(decoder, picture, options);
    if (got.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << DecoderName(decoder) << " expected nothing, read "
                                         << Describe(got);
}

}  // namespace kivbcd::testing
