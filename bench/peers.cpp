#include "peers.h"

#include <zint.h>

#include <cstdlib>
#include <cstring>

namespace bench {

void ClearRow(uint8_t (&image)[BCD_IMAGE_SIZE]) {
    using Block = uint8_t __attribute__((vector_size(16)));
    Block zero{};
    __asm__("" : "+x"(zero));  // hides the zero, so the stores stay 16-byte stores
    for (int i = 0; i < BCD_IMAGE_SIZE; i += 16) std::memcpy(image + i, &zero, sizeof zero);
}

ZintRenderer::ZintRenderer(const ZintInput& input, int dotsPerModule)
    : input_(input),
      length_(static_cast<int>(std::strlen(input.data))),
      dots_(dotsPerModule),
      symbol_(ZBarcode_Create()),
      bytes_{} {
    symbol_->symbology = input.symbology;
    symbol_->option_2 = input.option2;
    if (dots_ < 1 || dots_ > kMaxDotsPerModule) std::abort();
    for (int modules = 0; modules < 256; ++modules)
        for (int m = 0; m < 8; ++m)
            if (((modules >> m) & 1) != 0)
                for (int d = m * dots_; d < (m + 1) * dots_; ++d)
                    bytes_[modules][d / 8] =
                        static_cast<uint8_t>(bytes_[modules][d / 8] | 1 << (d % 8));
}

ZintRenderer::~ZintRenderer() { ZBarcode_Delete(symbol_); }

bool ZintRenderer::Render(BcdBarcode& row) {
    ZBarcode_Clear(symbol_);
    if (ZBarcode_Encode(symbol_, reinterpret_cast<const unsigned char*>(input_.data), length_) >=
        ZINT_ERROR)
        return false;
    const zint_symbol& s = *symbol_;
    const int width = s.width * dots_ <= BCD_IMAGE_SIZE * 8 ? s.width : BCD_IMAGE_SIZE * 8 / dots_;
    // Every byte of zint's row (8 modules, first in bit 0) gives dots_ whole
    // bytes; the last one, cut to the modules of the symbol, is followed by
    // light bytes to the end of the row.
    const uint8_t* modules = s.encoded_data[input_.row];
    uint8_t* out = row.image;
    uint8_t* const end = row.image + BCD_IMAGE_SIZE;
    const int wholeBytes = width / 8;
    for (int i = 0; i < wholeBytes; ++i, out += dots_) {
        if (end - out >= kMaxDotsPerModule)
            std::memcpy(out, bytes_[modules[i]], kMaxDotsPerModule);  // dots_ of them kept
        else
            std::memcpy(out, bytes_[modules[i]], static_cast<size_t>(dots_));
    }
    const int rest = width % 8;
    if (rest != 0) {
        const uint8_t* last = bytes_[modules[wholeBytes] & ((1u << rest) - 1)];
        const int lastBytes = (rest * dots_ + 7) / 8;
        std::memcpy(out, last, static_cast<size_t>(lastBytes));
        out += lastBytes;
    }
    std::memset(out, 0, static_cast<size_t>(end - out));
    row.symbolWidth = static_cast<int16_t>(width * dots_);
    return true;
}

namespace {

// The floor's dots, appended left to right into a 64-bit word, stored 8
// bytes at a time.
class DotSink {
public:
    explicit DotSink(uint8_t* image) : out_(image) {}

    void Append(uint64_t dots, int n) {  // 1 <= n <= 64, dots within the low n bits
        word_ |= dots << fill_;
        fill_ += n;
        if (fill_ >= 64) {
            std::memcpy(out_, &word_, 8);
            out_ += 8;
            fill_ -= 64;
            word_ = (dots >> 1) >> (n - 1 - fill_);
        }
    }
    void Flush() {
        if (fill_ > 0) std::memcpy(out_, &word_, static_cast<size_t>((fill_ + 7) / 8));
    }

private:
    uint8_t* out_;
    uint64_t word_ = 0;
    int fill_ = 0;
};

constexpr int kModule = 3;  // dots

// ISO/IEC 15420 digit sets L and G as the standard prints them, and the
// EAN-13 first-digit parity; R is L inverted.
constexpr const char* kSetL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                   "0110001", "0101111", "0111011", "0110111", "0001011"};
constexpr const char* kSetG[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                   "0111001", "0000101", "0010001", "0001001", "0010111"};
constexpr const char* kParity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                     "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

// A module string expanded to 3 dots per module, first dot in bit 0.
constexpr uint64_t Expand(const char* modules, bool invert = false) {
    uint64_t dots = 0;
    for (int i = 0; modules[i] != '\0'; ++i)
        if ((modules[i] == '1') != invert) dots |= uint64_t{7} << (kModule * i);
    return dots;
}

struct Expanded {
    uint64_t left[2][10];  // L, G
    uint64_t right[10];    // R
    uint8_t gParity[10];   // bit k: the k-th left character in set G
};

constexpr Expanded MakeExpanded() {
    Expanded e{};
    for (int d = 0; d < 10; ++d) {
        e.left[0][d] = Expand(kSetL[d]);
        e.left[1][d] = Expand(kSetG[d]);
        e.right[d] = Expand(kSetL[d], true);
        for (int k = 0; k < 6; ++k)
            if (kParity[d][k] == 'G') e.gParity[d] = static_cast<uint8_t>(e.gParity[d] | 1 << k);
    }
    return e;
}

constexpr Expanded kExpanded = MakeExpanded();
constexpr uint64_t kGuard = Expand("101");
constexpr uint64_t kCentre = Expand("01010");

}  // namespace

void RenderEan13Floor(BcdBarcode& r) {
    const uint8_t* d = r.data;
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += (d[i] - '0') * (i % 2 == 0 ? 1 : 3);
    const int check = (10 - sum % 10) % 10;

    ClearRow(r.image);
    DotSink sink(r.image);
    sink.Append(kGuard, 3 * kModule);
    const uint8_t parity = kExpanded.gParity[d[0] - '0'];
    for (int k = 0; k < 6; ++k)
        sink.Append(kExpanded.left[(parity >> k) & 1][d[1 + k] - '0'], 7 * kModule);
    sink.Append(kCentre, 5 * kModule);
    for (int k = 0; k < 5; ++k) sink.Append(kExpanded.right[d[7 + k] - '0'], 7 * kModule);
    sink.Append(kExpanded.right[check], 7 * kModule);
    sink.Append(kGuard, 3 * kModule);
    sink.Flush();

    std::memcpy(r.text, d, 12);
    r.text[12] = static_cast<uint8_t>('0' + check);
    r.textLength = 13;
    r.symbolWidth = 95 * kModule;
}

}  // namespace bench
