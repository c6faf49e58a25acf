// The deflate stream is made here, and made for what a label is: most rows
// repeat the row above (the bars), the rest are runs of one byte (white
// margins, wide bars) or short stretches of text. So it finds matches with
// the row above and runs of one byte only, and sends them in deflate's
// fixed Huffman codes, so that no code table is built or sent. An EAN-13
// label comes out at about one and a half times the size of zlib's default
// level, a small fraction of the 10.6 KB of its rows.
//
// It stays beside stb's deflate (stbi_zlib_compress at level 8, which the
// label library uses for ZPL's Z64) because it pays here, measured in this
// WebAssembly build: EAN-13's 11.0 KB of rows 7.7 us -> 843 bytes, with stb
// 32.7 us -> 776 bytes; Code 128 of 20 characters, 21.1 KB of rows, 20 us ->
// 1084 bytes, with stb 53 us -> 1078 bytes. The whole PNG call takes 20 and
// 35 us, so stb's would more than double it for a few percent of size.
#include "png.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kivbcd::wasm {

namespace {

using label::Bytes;

// ------------------------------------------------------------------ deflate's fixed codes

// A code as the bit writer sends it: deflate packs bits from the lowest, but
// a Huffman code goes out from its top bit.
constexpr uint32_t Reversed(uint32_t code, int length) {
    uint32_t r = 0;
    for (int i = 0; i < length; ++i) r |= ((code >> i) & 1u) << (length - 1 - i);
    return r;
}

struct Code {
    uint16_t bits;
    uint8_t length;
};

// Literal/length symbols 0-287: 0-143 in 8 bits from 0x30, 144-255 in 9
// bits from 0x190, 256-279 in 7 bits from 0, 280-287 in 8 bits from 0xC0.
constexpr std::array<Code, 288> MakeLiteralCodes() {
    std::array<Code, 288> codes{};
    for (uint32_t s = 0; s < 288; ++s) {
        const auto [base, first, length] = s < 144   ? std::array<uint32_t, 3>{0x30, 0, 8}
                                           : s < 256 ? std::array<uint32_t, 3>{0x190, 144, 9}
                                           : s < 280 ? std::array<uint32_t, 3>{0, 256, 7}
                                                     : std::array<uint32_t, 3>{0xC0, 280, 8};
        const int bits = static_cast<int>(length);
        codes[s] = {static_cast<uint16_t>(Reversed(base + s - first, bits)),
                    static_cast<uint8_t>(length)};
    }
    return codes;
}
constexpr std::array<Code, 288> kLiteral = MakeLiteralCodes();
static_assert(kLiteral[0].length == 8 && kLiteral[0].bits == Reversed(0x30, 8));
static_assert(kLiteral[255].length == 9 && kLiteral[255].bits == Reversed(0x1FF, 9));
static_assert(kLiteral[256].length == 7 && kLiteral[256].bits == 0, "the end of a block");

constexpr int kEndOfBlock = 256;
constexpr int kFirstLengthSymbol = 257;

// Match lengths 3-258: symbols 257-285, a base length and extra bits each.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Distances 1-32768: codes 0-29 (5 bits each), a base distance and extra bits.
constexpr uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,
                                        33,   49,   65,   97,   129,  193,   257,   385,   513,   769,
                                        1025, 1537, 2049, 3073, 4097, 6145,  8193,  12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 258;
constexpr size_t kWindow = 32768;

// Each base follows the one before by the values its extra bits reach, so
// that every length and distance has one code (258, the last length, stands
// on its own).
constexpr bool BasesFollow() {
    for (int i = 0; i + 2 < 29; ++i)
        if (kLengthBase[i + 1] != kLengthBase[i] + (1 << kLengthExtra[i])) return false;
    for (int i = 0; i + 1 < 30; ++i)
        if (kDistanceBase[i + 1] != kDistanceBase[i] + (1 << kDistanceExtra[i])) return false;
    return kDistanceBase[29] + (1 << kDistanceExtra[29]) == kWindow + 1;
}
static_assert(BasesFollow());

// For each match length, its symbol's index in kLengthBase.
constexpr std::array<uint8_t, kMaxMatch + 1> MakeLengthIndex() {
    std::array<uint8_t, kMaxMatch + 1> index{};
    uint8_t i = 0;
    for (size_t length = kMinMatch; length <= kMaxMatch; ++length) {
        while (i + 1 < 29 && kLengthBase[i + 1] <= length) ++i;
        index[length] = i;
    }
    return index;
}
constexpr std::array<uint8_t, kMaxMatch + 1> kLengthIndex = MakeLengthIndex();
static_assert(kLengthIndex[3] == 0 && kLengthIndex[10] == 7 && kLengthIndex[11] == 8 &&
              kLengthIndex[257] == 27 && kLengthIndex[258] == 28);

class BitWriter {
public:
    explicit BitWriter(Bytes& out) : out_(out) {}
    void Put(uint32_t value, int length) {
        bits_ |= value << count_;
        count_ += length;
        while (count_ >= 8) {
            out_.push_back(static_cast<uint8_t>(bits_));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    void Put(const Code& code) { Put(code.bits, code.length); }
    void Flush() {
        if (count_ > 0) Put(0, 8 - count_);
    }

private:
    Bytes& out_;
    uint32_t bits_ = 0;
    int count_ = 0;
};

// A distance coded once: its 5-bit code, its extra bits and their value.
struct Distance {
    uint32_t code;
    int extraBits;
    uint32_t extra;
};

Distance CodeDistance(size_t distance) {
    int i = 29;
    while (kDistanceBase[i] > distance) --i;
    return {Reversed(static_cast<uint32_t>(i), 5), kDistanceExtra[i],
            static_cast<uint32_t>(distance - kDistanceBase[i])};
}

void PutMatch(BitWriter& bits, size_t length, const Distance& distance) {
    const int i = kLengthIndex[length];
    bits.Put(kLiteral[static_cast<size_t>(kFirstLengthSymbol + i)]);
    if (kLengthExtra[i] > 0) bits.Put(static_cast<uint32_t>(length - kLengthBase[i]), kLengthExtra[i]);
    bits.Put(distance.code, 5);
    if (distance.extraBits > 0) bits.Put(distance.extra, distance.extraBits);
}

// Sixteen bytes d0..d15 at a time: a grows by their sum and b by 16 a and
// by the sum of (16 - k) dk, sums without a chain from byte to byte that
// the compiler can spread over lanes (EAN-13's 10.6 KB: 6.1 -> 1.2 us
// natively).
uint32_t Adler32(const Bytes& data) {
    constexpr uint32_t kModulus = 65521;
    // 5552 bytes is the most that can be summed before b passes 2^32; a
    // multiple of 16.
    constexpr size_t kMost = 5552;
    static_assert(kMost % 16 == 0);
    uint32_t a = 1;
    uint32_t b = 0;
    const uint8_t* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        const size_t block = std::min(left, kMost);
        left -= block;
        size_t n = block;
        for (; n >= 16; n -= 16, p += 16) {
            uint32_t sum = 0;
            uint32_t weighted = 0;
            for (uint32_t k = 0; k < 16; ++k) {
                sum += p[k];
                weighted += (16 - k) * p[k];
            }
            b += 16 * a + weighted;
            a += sum;
        }
        for (; n > 0; --n, ++p) {
            a += *p;
            b += a;
        }
        a %= kModulus;
        b %= kModulus;
    }
    return (b << 16) | a;
}

void PutBigEndian(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Matches of `length` bytes in all at `distance`, in pieces of at most
// kMaxMatch and at least kMinMatch (length is kMinMatch or more).
void PutMatches(BitWriter& bits, size_t length, const Distance& distance) {
    while (length > 0) {
        size_t piece = std::min(length, kMaxMatch);
        if (length - piece > 0 && length - piece < kMinMatch) piece = length - kMinMatch;
        PutMatch(bits, piece, distance);
        length -= piece;
    }
}

// The zlib stream (header, one block in the fixed codes, Adler-32) of
// `data`, whose rows are `rowBytes` long. A row the same as the one above
// is found with one memcmp and joins the match of the rows before; the
// other rows are read byte by byte, each byte starting a match with the row
// above or a run of the byte before, whichever is longer, or going out as a
// literal. Rows as a whole rather than bytes: EAN-13's PNG from its PBM
// 18.9 -> 4.1 us natively.
Bytes ZlibRows(const Bytes& data, size_t rowBytes) {
    Bytes out;
    out.reserve(data.size() / 4 + 64);
    out.push_back(0x78);  // deflate, a 32 KB window
    out.push_back(0x01);  // no dictionary, the fastest level; 0x7801 is a multiple of 31
    BitWriter bits(out);
    bits.Put(1, 1);  // the last block
    bits.Put(1, 2);  // in the fixed codes

    const size_t up = rowBytes <= kWindow ? rowBytes : 0;
    const Distance upDistance = CodeDistance(up > 0 ? up : 1);
    const Distance runDistance = CodeDistance(1);
    size_t repeated = 0;  // bytes of whole rows the same as the row above, not yet sent
    for (size_t row = 0; row < data.size(); row += rowBytes) {
        const uint8_t* p = data.data() + row;
        if (up > 0 && row >= up && std::memcmp(p, p - up, rowBytes) == 0) {
            repeated += rowBytes;
            continue;
        }
        if (repeated > 0) PutMatches(bits, repeated, upDistance);
        repeated = 0;
        for (size_t i = 0; i < rowBytes;) {
            const size_t most = std::min(kMaxMatch, rowBytes - i);
            size_t upLength = 0;
            if (up > 0 && row >= up)
                while (upLength < most && p[i + upLength] == p[i + upLength - up]) ++upLength;
            size_t runLength = 0;
            if (row + i >= 1 && upLength < most)
                while (runLength < most && p[i + runLength] == p[static_cast<ptrdiff_t>(i) - 1])
                    ++runLength;
            if (upLength >= kMinMatch && upLength >= runLength) {
                PutMatch(bits, upLength, upDistance);
                i += upLength;
            } else if (runLength >= kMinMatch) {
                PutMatch(bits, runLength, runDistance);
                i += runLength;
            } else {
                bits.Put(kLiteral[p[i]]);
                ++i;
            }
        }
    }
    if (repeated > 0) PutMatches(bits, repeated, upDistance);
    bits.Put(kLiteral[kEndOfBlock]);
    bits.Flush();
    PutBigEndian(out, Adler32(data));
    return out;
}

// ------------------------------------------------------------------ chunks

constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();
static_assert(kCrcTable[1] == 0x77073096u && kCrcTable[255] == 0x2D02EF8Du);

void PutChunk(Bytes& out, std::string_view type, const Bytes& body) {
    PutBigEndian(out, static_cast<uint32_t>(body.size()));
    const size_t from = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), body.begin(), body.end());
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < out.size(); ++i) c = kCrcTable[(c ^ out[i]) & 0xFF] ^ (c >> 8);
    PutBigEndian(out, c ^ 0xFFFFFFFFu);
}

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr double kInchesPerMetre = 1 / 0.0254;

// Width, height and where the rows start in "P4\n<width> <height>\n".
struct PbmHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    size_t start = 0;
};

PbmHeader ReadPbmHeader(const Bytes& pbm) {
    PbmHeader header;
    size_t at = 2;
    for (uint32_t* value : {&header.width, &header.height}) {
        while (pbm[at] == ' ' || pbm[at] == '\n') ++at;
        while (pbm[at] >= '0' && pbm[at] <= '9') *value = *value * 10 + static_cast<uint32_t>(pbm[at++] - '0');
    }
    header.start = at + 1;
    return header;
}

}  // namespace

label::Bytes PngFromPbm(const label::Bytes& pbm, int pixelsPerInch) {
    const PbmHeader header = ReadPbmHeader(pbm);
    const size_t rowBytes = (header.width + 7) / 8;
    // Each row behind its filter byte 0 (none), the bits turned over: in
    // greyscale 1 is white, in PBM dark.
    Bytes rows((rowBytes + 1) * header.height);
    const uint8_t* from = pbm.data() + header.start;
    uint8_t* to = rows.data();
    for (size_t y = 0; y < header.height; ++y, from += rowBytes, to += rowBytes + 1) {
        to[0] = 0;
        // Eight bytes a step (EAN-13: 3 of 11 us natively the byte loop).
        size_t x = 0;
        for (; x + 8 <= rowBytes; x += 8) {
            uint64_t word;
            std::memcpy(&word, from + x, 8);
            word = ~word;
            std::memcpy(to + 1 + x, &word, 8);
        }
        for (; x < rowBytes; ++x) to[1 + x] = static_cast<uint8_t>(~from[x]);
    }

    Bytes ihdr;
    PutBigEndian(ihdr, header.width);
    PutBigEndian(ihdr, header.height);
    ihdr.insert(ihdr.end(), {1, 0, 0, 0, 0});  // 1 bit, greyscale, deflate, no filter, no interlace
    Bytes phys;
    const auto perMetre = static_cast<uint32_t>(std::lround(pixelsPerInch * kInchesPerMetre));
    PutBigEndian(phys, perMetre);
    PutBigEndian(phys, perMetre);
    phys.push_back(1);  // the unit is the metre
    const Bytes idat = ZlibRows(rows, rowBytes + 1);

    Bytes png(std::begin(kSignature), std::end(kSignature));
    png.reserve(sizeof kSignature + 4 * 12 + ihdr.size() + phys.size() + idat.size());
    PutChunk(png, "IHDR", ihdr);
    PutChunk(png, "pHYs", phys);
    PutChunk(png, "IDAT", idat);
    PutChunk(png, "IEND", Bytes());
    return png;
}

}  // namespace kivbcd::wasm
