// Deflate made for what the library compresses. A label's rows mostly
// repeat the row above (the bars) or are runs of one byte (white margins,
// wide bars); the rest are short stretches of text, and a PDF's content is
// lines of numbers. So in a picture a run of rows alike is one match with
// the row above, and elsewhere a match is looked for with the row above and
// the byte before (a run) only; in other data with the byte before and the
// last place the next four bytes were seen. The longest is taken, compared
// eight bytes at a time. The matches and literals then go out in Huffman
// codes made for them (a label's rows use a handful of symbols), or in
// deflate's fixed codes where those come out shorter.
#include "write/deflate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "layout/per_thread.h"

namespace kivbcd::label {

namespace {

// ------------------------------------------------------------------ the format's tables

constexpr int kLiteralSymbols = 286;  // 0-255, the end of a block, 29 lengths
constexpr int kDistanceSymbols = 30;
constexpr int kEndOfBlock = 256;
constexpr int kFirstLengthSymbol = 257;
constexpr int kMostBits = 15;         // the longest code of a literal, length or distance
constexpr int kMostLengthBits = 7;    // the longest code of the code lengths' code

constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 258;
constexpr size_t kWindow = 32768;

// Match lengths 3-258: symbols 257-285, a base length and extra bits each.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Distances 1-32768: codes 0-29, a base distance and extra bits each.
constexpr uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,
                                        33,   49,   65,   97,   129,  193,   257,   385,   513,   769,
                                        1025, 1537, 2049, 3073, 4097, 6145,  8193,  12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which the lengths of the code lengths' code are sent.
constexpr uint8_t kLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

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

// The symbol index (0-28) of every match length.
constexpr std::array<uint8_t, kMaxMatch + 1> kLengthIndex = [] {
    std::array<uint8_t, kMaxMatch + 1> index{};
    uint8_t i = 0;
    for (size_t length = kMinMatch; length <= kMaxMatch; ++length) {
        while (i + 1 < 29 && kLengthBase[i + 1] <= length) ++i;
        index[length] = i;
    }
    return index;
}();
static_assert(kLengthIndex[3] == 0 && kLengthIndex[10] == 7 && kLengthIndex[11] == 8 &&
              kLengthIndex[257] == 27 && kLengthIndex[258] == 28);

// The distance code of distance - 1: below 256 by itself, above by its
// bits from the eighth up (every code from 16 on spans a multiple of 128).
struct DistanceCodes {
    uint8_t near[256];
    uint8_t far[256];
};
constexpr DistanceCodes kDistanceCode = [] {
    DistanceCodes t{};
    for (int code = 0; code < 30; ++code) {
        const int first = kDistanceBase[code] - 1;
        const int last = first + (1 << kDistanceExtra[code]);
        for (int d = first; d < last; ++d) {
            if (d < 256) t.near[d] = static_cast<uint8_t>(code);
            if (code >= 16) t.far[d >> 7] = static_cast<uint8_t>(code);
        }
    }
    return t;
}();
static_assert(kDistanceExtra[16] >= 7, "the far codes span whole 128s");

int DistanceCode(uint32_t distance) {
    const uint32_t d = distance - 1;
    return d < 256 ? kDistanceCode.near[d] : kDistanceCode.far[d >> 7];
}

// Every byte with its bits the other way round.
constexpr std::array<uint8_t, 256> kReversedByte = [] {
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i) t[b] |= static_cast<uint8_t>(((b >> i) & 1) << (7 - i));
    return t;
}();
static_assert(kReversedByte[0x01] == 0x80 && kReversedByte[0x0F] == 0xF0 && kReversedByte[0xB4] == 0x2D);

// The low `length` (at most 16) bits of code the other way round.
uint32_t Reversed(uint32_t code, int length) {
    const uint32_t both = uint32_t{kReversedByte[code & 0xFF]} << 8 | kReversedByte[(code >> 8) & 0xFF];
    return both >> (16 - length);
}

// ------------------------------------------------------------------ Huffman codes

// Codes as the bit writer sends them: deflate packs bits from the lowest,
// but a Huffman code goes out from its top bit.
struct Code {
    uint16_t bits;
    uint8_t length;
};

// Canonical codes of the lengths (RFC 1951, 3.2.2) of the `n` symbols in
// `used` (in order, the others' codes left as they are: never sent).
void MakeCodes(const uint8_t* lengths, const uint16_t* used, size_t n, Code* codes) {
    uint16_t count[kMostBits + 1] = {};
    for (size_t k = 0; k < n; ++k) ++count[lengths[used[k]]];
    uint16_t next[kMostBits + 2] = {};
    uint32_t code = 0;
    for (int bits = 1; bits <= kMostBits; ++bits) {
        code = (code + (bits > 1 ? count[bits - 1] : 0)) << 1;
        next[bits] = static_cast<uint16_t>(code);
    }
    for (size_t k = 0; k < n; ++k) {
        const int l = lengths[used[k]];
        codes[used[k]] = {static_cast<uint16_t>(Reversed(next[l]++, l)), static_cast<uint8_t>(l)};
    }
}

// The symbols whose count is not 0, in order, into `used`; how many.
template <size_t N>
size_t Used(const uint32_t (&counts)[N], uint16_t (&used)[N]) {
    size_t n = 0;
    for (size_t s = 0; s < N; ++s) {
        used[n] = static_cast<uint16_t>(s);
        n += counts[s] != 0;
    }
    return n;
}

// Huffman code lengths of the counts, none longer than `most` bits: the
// two lightest trees joined until one is left (leaves sorted, joined trees
// coming out in order, so two queues do), and where a code comes out too
// long the counts are halved and the tree made again.
// The symbols are the `n` in `used`.
template <size_t N>
void MakeLengths(const uint32_t (&counts)[N], const uint16_t* used, size_t n, int most,
                 uint8_t (&lengths)[N]) {
    static_assert(N <= 0x10000);
    std::fill(std::begin(lengths), std::end(lengths), uint8_t{0});
    // The leaves 0..n-1, each its weight above its symbol, so that sorting
    // the numbers sorts them by weight and then by symbol; joined trees
    // from N on.
    uint64_t leaf[N];
    for (size_t k = 0; k < n; ++k) leaf[k] = uint64_t{counts[used[k]]} << 16 | used[k];
    if (n == 0) return;
    if (n == 1) {
        lengths[leaf[0] & 0xFFFF] = 1;
        return;
    }
    auto weightOfLeaf = [&](size_t k) { return static_cast<uint32_t>(leaf[k] >> 16); };
    for (;;) {
        std::sort(leaf, leaf + n);
        uint32_t treeWeight[N];
        uint16_t parent[2 * N];
        size_t trees = 0;
        size_t nextLeaf = 0;
        size_t nextTree = 0;
        // A node: a leaf by its place in `leaf`, a tree as N + its index.
        auto take = [&]() -> size_t {
            if (nextLeaf < n && (nextTree == trees || weightOfLeaf(nextLeaf) <= treeWeight[nextTree]))
                return nextLeaf++;
            return N + nextTree++;
        };
        auto weightOf = [&](size_t node) {
            return node < N ? weightOfLeaf(node) : treeWeight[node - N];
        };
        while (trees + 1 < n) {
            const size_t a = take();
            const size_t b = take();
            treeWeight[trees] = weightOf(a) + weightOf(b);
            parent[a] = parent[b] = static_cast<uint16_t>(N + trees);
            ++trees;
        }
        // Depths from the root (the last tree) down: a tree's parent comes
        // after it.
        uint8_t depth[N];
        depth[trees - 1] = 0;
        for (size_t t = trees - 1; t-- > 0;) depth[t] = static_cast<uint8_t>(depth[parent[N + t] - N] + 1);
        int longest = 0;
        for (size_t k = 0; k < n; ++k) {
            const int d = depth[parent[k] - N] + 1;
            lengths[leaf[k] & 0xFFFF] = static_cast<uint8_t>(std::min(d, 255));
            longest = std::max(longest, d);
        }
        if (longest <= most) return;
        for (size_t k = 0; k < n; ++k)
            leaf[k] = uint64_t{(weightOfLeaf(k) >> 1) | 1} << 16 | (leaf[k] & 0xFFFF);
    }
}

// ------------------------------------------------------------------ writing bits

// Bits packed from the lowest, branch-free: the eight bytes of bits stored
// every time and the pointer moved by the whole bytes among them. A plain
// value, so that a loop's copy stays in registers (the bytes it stores
// could be the fields of one kept in memory, read again after each store).
struct Bits {
    uint8_t* to;
    uint64_t bits = 0;
    int count = 0;  // below 8 between calls

    void Put(uint32_t value, int length) {  // length <= 32
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first bit is the lowest");
        bits |= uint64_t{value} << count;
        count += length;
        std::memcpy(to, &bits, 8);
        const int bytes = count >> 3;  // at most (7 + 32) / 8
        to += bytes;
        bits >>= 8 * bytes;
        count &= 7;
    }
    void Put(const Code& code) { Put(code.bits, code.length); }
};

class BitWriter {
public:
    // Into `room`, grown to `most` bytes where it is smaller (the thread's
    // scratch: growing `out` itself would clear the room first, more work
    // than the compressing), with 8 bytes to spare for the last stores;
    // Finish appends what was written to `out`.
    BitWriter(Bytes& out, Bytes& room, size_t most) : out_(out), room_(room) {
        if (room.size() < most + 8) room.resize(most + 8);
        bits.to = room.data();
    }
    // To the next whole byte, and the bytes cut to those written.
    void Finish() {
        if (bits.count > 0) *bits.to++ = static_cast<uint8_t>(bits.bits);
        out_.insert(out_.end(), room_.data(), bits.to);
    }
    Bits bits;

private:
    Bytes& out_;
    Bytes& room_;
};

// ------------------------------------------------------------------ finding matches

// A literal, or a match with its length in bits 15-23 and distance - 1 in
// bits 0-14 and the top bit set.
using Token = uint32_t;
constexpr Token kMatch = 0x80000000u;

// How far the bytes at p and q agree, up to `most`, eight at a time.
size_t Agreeing(const uint8_t* p, const uint8_t* q, size_t most) {
    size_t n = 0;
    for (; n + 8 <= most; n += 8) {
        uint64_t a, b;
        std::memcpy(&a, p + n, 8);
        std::memcpy(&b, q + n, 8);
        if (a != b) {
            static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte is the lowest");
            return n + static_cast<size_t>(__builtin_ctzll(a ^ b)) / 8;
        }
    }
    while (n < most && p[n] == q[n]) ++n;
    return n;
}

constexpr int kHashBits = 13;

// What a thread keeps from stream to stream: the tokens of a block and the
// last place of every hash. A place is kept as `base` + its offset, `base`
// moving past every stream, so that the table is never cleared for a new
// one: an entry below the stream's base is from an earlier one.
struct Scratch {
    std::vector<Token> tokens;
    Bytes room;
    std::array<uint32_t, size_t{1} << kHashBits> last{};
    uint32_t base = 1;
};

uint32_t Hash(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return (v * 2654435761u) >> (32 - kHashBits);
}

// Blocks of at most this many tokens, so that a large picture of noise
// needs no token list as large as itself.
constexpr size_t kBlockTokens = size_t{1} << 16;

// ------------------------------------------------------------------ a block

struct Counts {
    uint32_t literal[kLiteralSymbols] = {};
    uint32_t distance[kDistanceSymbols] = {};
};

// A match as two writes: its length's code and extra bits, then its
// distance's.
void PutToken(Bits& bits, Token t, const Code* literal, const Code* distance) {
    if ((t & kMatch) == 0) {
        bits.Put(literal[t]);
        return;
    }
    const auto length = static_cast<uint32_t>((t >> 15) & 0x1FF);
    const uint32_t d = (t & 0x7FFF) + 1;
    const int i = kLengthIndex[length];
    const Code& l = literal[kFirstLengthSymbol + i];
    bits.Put(l.bits | (length - kLengthBase[i]) << l.length, l.length + kLengthExtra[i]);
    const int code = DistanceCode(d);
    const Code& c = distance[code];
    bits.Put(c.bits | (d - kDistanceBase[code]) << c.length, c.length + kDistanceExtra[code]);
}

// The code lengths of both codes run-length coded with symbols 16 (repeat
// the last 3-6 times), 17 (3-10 zeros) and 18 (11-138 zeros); each entry a
// symbol in its low 5 bits and the repeat count's extra value above.
size_t RunLengths(const uint8_t* lengths, size_t n, uint16_t* out) {
    size_t count = 0;
    for (size_t i = 0; i < n;) {
        const uint8_t l = lengths[i];
        // Each length the same as the one before it, eight at a time.
        size_t run = 1 + Agreeing(lengths + i + 1, lengths + i, n - i - 1);
        i += run;
        if (l == 0) {
            while (run >= 11) {
                const size_t r = std::min<size_t>(run, 138);
                out[count++] = static_cast<uint16_t>(18 | (r - 11) << 5);
                run -= r;
            }
            if (run >= 3) {
                out[count++] = static_cast<uint16_t>(17 | (run - 3) << 5);
                run = 0;
            }
        } else {
            out[count++] = l;
            --run;
            while (run >= 3) {
                const size_t r = std::min<size_t>(run, 6);
                out[count++] = static_cast<uint16_t>(16 | (r - 3) << 5);
                run -= r;
            }
        }
        while (run-- > 0) out[count++] = l;
    }
    return count;
}

constexpr uint8_t kRepeatExtra[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};

// Deflate's fixed codes: literals 0-143 in 8 bits, 144-255 in 9, 256-279 in
// 7, 280-287 in 8; every distance in 5.
struct FixedCodes {
    uint8_t literalLengths[288];
    uint8_t distanceLengths[kDistanceSymbols];
    Code literal[288];
    Code distance[kDistanceSymbols];
};
const FixedCodes& Fixed() {
    static const FixedCodes codes = [] {
        FixedCodes c{};
        uint16_t all[288];
        for (uint16_t s = 0; s < 288; ++s) {
            c.literalLengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
            all[s] = s;
        }
        MakeCodes(c.literalLengths, all, 288, c.literal);
        std::fill(std::begin(c.distanceLengths), std::end(c.distanceLengths), uint8_t{5});
        uint16_t allDistances[kDistanceSymbols];
        for (uint16_t s = 0; s < kDistanceSymbols; ++s) allDistances[s] = s;
        MakeCodes(c.distanceLengths, allDistances, kDistanceSymbols, c.distance);
        return c;
    }();
    return codes;
}

// The bits of the extra values the tokens carry, the same in either code.
uint64_t ExtraBits(const Counts& c) {
    uint64_t bits = 0;
    for (int i = 0; i < 29; ++i) bits += uint64_t{c.literal[kFirstLengthSymbol + i]} * kLengthExtra[i];
    for (int i = 0; i < kDistanceSymbols; ++i) bits += uint64_t{c.distance[i]} * kDistanceExtra[i];
    return bits;
}

// The bits of the `n` symbols in `used` in codes of these lengths.
template <size_t N>
uint64_t CodedBits(const uint32_t (&counts)[N], const uint16_t* used, size_t n, const uint8_t* lengths) {
    uint64_t bits = 0;
    for (size_t k = 0; k < n; ++k) bits += uint64_t{counts[used[k]]} * lengths[used[k]];
    return bits;
}

void PutTokens(Bits& bits, const Token* tokens, size_t size, const Code* literal, const Code* distance) {
    Bits local = bits;
    for (size_t k = 0; k < size; ++k) PutToken(local, tokens[k], literal, distance);
    bits = local;
}

void PutBlock(Bits& bits, const Token* tokens, size_t size, Counts& counts, bool last) {

    counts.literal[kEndOfBlock] = 1;
    uint16_t usedLiterals[kLiteralSymbols];
    uint16_t usedDistances[kDistanceSymbols];
    const size_t literals = Used(counts.literal, usedLiterals);
    size_t distances = Used(counts.distance, usedDistances);
    uint8_t literalLengths[kLiteralSymbols];
    uint8_t distanceLengths[kDistanceSymbols];
    MakeLengths(counts.literal, usedLiterals, literals, kMostBits, literalLengths);
    MakeLengths(counts.distance, usedDistances, distances, kMostBits, distanceLengths);
    // At least one distance code, even where no match needs one.
    if (distances == 0) {
        distanceLengths[0] = 1;
        usedDistances[0] = 0;
        distances = 1;
    }
    Code literal[kLiteralSymbols];
    Code distance[kDistanceSymbols];
    MakeCodes(literalLengths, usedLiterals, literals, literal);
    MakeCodes(distanceLengths, usedDistances, distances, distance);

    int literalCount = kLiteralSymbols;
    while (literalCount > 257 && literalLengths[literalCount - 1] == 0) --literalCount;
    int distanceCount = kDistanceSymbols;
    while (distanceCount > 1 && distanceLengths[distanceCount - 1] == 0) --distanceCount;
    uint8_t both[kLiteralSymbols + kDistanceSymbols];
    std::copy(literalLengths, literalLengths + literalCount, both);
    std::copy(distanceLengths, distanceLengths + distanceCount, both + literalCount);
    uint16_t runs[kLiteralSymbols + kDistanceSymbols];
    const size_t runCount = RunLengths(both, static_cast<size_t>(literalCount + distanceCount), runs);
    uint32_t lengthCounts[19] = {};
    for (size_t i = 0; i < runCount; ++i) ++lengthCounts[runs[i] & 31];
    uint16_t usedLengths[19];
    const size_t lengthSymbols = Used(lengthCounts, usedLengths);
    uint8_t lengthLengths[19];
    MakeLengths(lengthCounts, usedLengths, lengthSymbols, kMostLengthBits, lengthLengths);
    Code lengthCodes[19];
    MakeCodes(lengthLengths, usedLengths, lengthSymbols, lengthCodes);
    int orderCount = 19;
    while (orderCount > 4 && lengthLengths[kLengthOrder[orderCount - 1]] == 0) --orderCount;

    const uint64_t extra = ExtraBits(counts);
    uint64_t header = 5 + 5 + 4 + 3 * static_cast<uint64_t>(orderCount);
    for (int s = 0; s < 19; ++s) header += uint64_t{lengthCounts[s]} * (lengthLengths[s] + kRepeatExtra[s]);
    const uint64_t dynamic = header + CodedBits(counts.literal, usedLiterals, literals, literalLengths) +
                             CodedBits(counts.distance, usedDistances, distances, distanceLengths) +
                             extra;
    const FixedCodes& fixed = Fixed();
    const uint64_t fixedBits = extra + CodedBits(counts.literal, usedLiterals, literals, fixed.literalLengths) +
                               CodedBits(counts.distance, usedDistances, distances, fixed.distanceLengths);

    bits.Put(last ? 1 : 0, 1);
    if (fixedBits <= dynamic) {
        bits.Put(1, 2);
        PutTokens(bits, tokens, size, fixed.literal, fixed.distance);
        bits.Put(fixed.literal[kEndOfBlock]);
        return;
    }
    bits.Put(2, 2);
    bits.Put(static_cast<uint32_t>(literalCount - 257), 5);
    bits.Put(static_cast<uint32_t>(distanceCount - 1), 5);
    bits.Put(static_cast<uint32_t>(orderCount - 4), 4);
    for (int i = 0; i < orderCount; ++i) bits.Put(lengthLengths[kLengthOrder[i]], 3);
    for (size_t i = 0; i < runCount; ++i) {
        const int s = runs[i] & 31;
        bits.Put(lengthCodes[s]);
        if (kRepeatExtra[s] > 0) bits.Put(runs[i] >> 5, kRepeatExtra[s]);
    }
    PutTokens(bits, tokens, size, literal, distance);
    bits.Put(literal[kEndOfBlock]);
}

// Byte by byte, reduced every 5552 bytes (the most before b passes 2^32).
// (Sixteen lanes that the compiler spreads over vector registers made an
// EAN-13's PNG 5 % slower: its rows are a few dozen bytes.)
uint32_t Adler32(const uint8_t* p, size_t size) {
    constexpr uint32_t kModulus = 65521;
    constexpr size_t kMost = 5552;
    uint32_t a = 1;
    uint32_t b = 0;
    while (size > 0) {
        const size_t block = std::min(size, kMost);
        size -= block;
        for (const uint8_t* end = p + block; p < end; ++p) {
            a += *p;
            b += a;
        }
        a %= kModulus;
        b %= kModulus;
    }
    return (b << 16) | a;
}

// The Adler-32 of rows, each standing `repeats` times in a row: a row
// adds to a the sum of its bytes s and to b its length n times the a before
// it and the sum w of its bytes weighted from n down to 1; k rows alike add
// k s to a and k n a + n s k (k - 1) / 2 + k w to b, without reading them
// again.
uint32_t Adler32Rows(const uint8_t* rows, size_t line, const uint32_t* repeats, size_t distinct) {
    constexpr uint64_t kModulus = 65521;
    uint64_t a = 1;
    uint64_t b = 0;
    const uint64_t n = line % kModulus;
    for (size_t r = 0; r < distinct; ++r) {
        // The row's own Adler-32 from a = 0 (so 1 taken off a), b = 0, and
        // the 1 of a that it counted n times taken off b.
        const uint32_t own = Adler32(rows + r * line, line);
        const uint64_t s = ((own & 0xFFFF) + kModulus - 1) % kModulus;
        const uint64_t w = ((own >> 16) + kModulus - n) % kModulus;
        const uint64_t k = repeats[r] % kModulus;
        const uint64_t pairs = uint64_t{repeats[r]} * (repeats[r] - 1) / 2 % kModulus;
        b = (b + k * n % kModulus * a + n * s % kModulus * pairs + k * w) % kModulus;
        a = (a + k * s) % kModulus;
    }
    return static_cast<uint32_t>(b << 16 | a);
}

// Eight tables, so that eight bytes go through in one step.
constexpr std::array<std::array<uint32_t, 256>, 8> kCrc = [] {
    std::array<std::array<uint32_t, 256>, 8> t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n)
        for (size_t k = 1; k < 8; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    return t;
}();
static_assert(kCrc[0][1] == 0x77073096u && kCrc[0][255] == 0x2D02EF8Du);

}  // namespace

uint32_t Crc32(uint32_t crc, const uint8_t* p, size_t size) {
    uint32_t c = ~crc;
    for (; size >= 8; size -= 8, p += 8) {
        uint32_t low, high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + 4, 4);
        low ^= c;
        c = kCrc[7][low & 0xFF] ^ kCrc[6][(low >> 8) & 0xFF] ^ kCrc[5][(low >> 16) & 0xFF] ^
            kCrc[4][low >> 24] ^ kCrc[3][high & 0xFF] ^ kCrc[2][(high >> 8) & 0xFF] ^
            kCrc[1][(high >> 16) & 0xFF] ^ kCrc[0][high >> 24];
    }
    for (; size > 0; --size, ++p) c = kCrc[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return ~c;
}

namespace {

// The tokens of a stream gathered into blocks and counted for their codes.
class Tokens {
public:
    Tokens(BitWriter& bits, std::vector<Token>& list) : bits_(bits), list_(list) {
        list_.resize(kBlockTokens);
    }
    void Literals(const uint8_t* bytes, size_t n) {
        for (size_t k = 0; k < n; ++k) {
            list_[size_++] = bytes[k];
            ++counts_.literal[bytes[k]];
            if (size_ == kBlockTokens) EndBlock(false);
        }
    }
    void Match(size_t length, size_t distance) {
        list_[size_++] = kMatch | static_cast<Token>(length) << 15 | static_cast<Token>(distance - 1);
        ++counts_.literal[kFirstLengthSymbol + kLengthIndex[length]];
        ++counts_.distance[DistanceCode(static_cast<uint32_t>(distance))];
        if (size_ == kBlockTokens) EndBlock(false);
    }
    void Finish() { EndBlock(true); }

private:
    void EndBlock(bool last) {
        PutBlock(bits_.bits, list_.data(), size_, counts_, last);
        size_ = 0;
        counts_ = Counts{};
    }
    BitWriter& bits_;
    std::vector<Token>& list_;
    size_t size_ = 0;
    Counts counts_;
};

struct Match {
    size_t length = 0;
    size_t distance = 0;
};

// Lazily: a match shorter than `goodEnough` waits when the next byte
// starts a longer one. `longest(i, end)` is the longest match at i that
// ends by `end`;
// `quiet(i, end)` how many bytes from i on (at least 1, i itself starting
// no match) surely start none. The matches and literals of the bytes from
// `begin` to `end` go to `literals` and `match`.
template <class Longest, class Quiet, class Literals, class PutMatch>
void Lazily(const uint8_t* data, size_t begin, size_t end, size_t goodEnough, Longest longest,
            Quiet quiet, Literals literals, PutMatch match) {
    if (begin == end) return;
    Match next = longest(begin, end);
    for (size_t i = begin; i < end;) {
        Match m = next;
        if (m.length >= kMinMatch && m.length < goodEnough && i + 1 < end) {
            next = longest(i + 1, end);
            if (next.length > m.length + 1) {
                // next is the match at i + 1.
                literals(data + i, 1);
                ++i;
                continue;
            }
        }
        if (m.length >= kMinMatch) {
            match(m.length, m.distance);
            i += m.length;
        } else {
            const size_t n = quiet(i, end);
            literals(data + i, n);
            i += n;
        }
        if (i < end) next = longest(i, end);
    }
}

// The top bit of each byte k of x set where bytes k, k + 1 and k + 2 are
// all 0 (byte 0 the lowest; bytes 6 and 7 see zeros beyond the word).
uint64_t ThreeZeroBytes(uint64_t x) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    const uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);
    return zero & zero >> 8 & zero >> 16;
}
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "byte 0 of a word is its lowest");

size_t ZlibBound(size_t size) {
    // No block codes more than 9 bits a byte (the fixed codes' longest
    // literal) and a few hundred of header.
    return 2 + size / 8 * 9 + 9 + (size / kBlockTokens + 1) * 320 + 4;
}

void PutZlibHeader(BitWriter& writer) {
    writer.bits.Put(0x78, 8);  // deflate, a 32 KB window
    writer.bits.Put(0x01, 8);  // no dictionary; 0x7801 is a multiple of 31
}

void PutBigEndian(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace

void AppendZlib(Bytes& out, const uint8_t* data, size_t size) {
    KIVBCD_PER_THREAD Scratch scratch;
    if (size >= 0x7FFFFFFFu - scratch.base) {
        scratch.last.fill(0);
        scratch.base = 1;
    }
    const uint32_t base = scratch.base;
    scratch.base += static_cast<uint32_t>(size) + 1;

    BitWriter bits(out, scratch.room, ZlibBound(size));
    PutZlibHeader(bits);
    Tokens tokens(bits, scratch.tokens);
    // The longest match at i with the byte before or the last place its
    // next four bytes were seen.
    auto longest = [&](size_t i, size_t end) {
        Match m;
        const uint8_t* p = data + i;
        const size_t most = std::min(kMaxMatch, end - i);
        if (most < kMinMatch) return m;
        if (i >= 1) m = {Agreeing(p, p - 1, most), 1};
        if (most >= 4) {
            uint32_t& last = scratch.last[Hash(p)];
            if (m.length < most && last >= base && i - (last - base) <= kWindow) {
                const size_t d = i - (last - base);
                const size_t n = Agreeing(p, p - d, most);
                if (n > m.length) m = {n, d};
            }
            last = base + static_cast<uint32_t>(i);
        }
        return m;
    };
    // (Lazy matching makes a PDF's content 5 % smaller.)
    constexpr size_t kGoodEnough = 32;
    Lazily(
        data, 0, size, kGoodEnough, longest, [](size_t, size_t) { return size_t{1}; },
        [&](const uint8_t* bytes, size_t n) { tokens.Literals(bytes, n); },
        [&](size_t length, size_t distance) { tokens.Match(length, distance); });
    tokens.Finish();
    bits.Finish();
    PutBigEndian(out, Adler32(data, size));
}

// A row the same as the one above is one match with it, and a run of k
// such rows one match k rows long (a match may reach past the bytes it
// copies), sent in pieces of at most 258: no byte of it is looked at.
// Elsewhere a match is looked for with the row above and the byte before
// only. Each distinct row held once is enough for that: what stands a row
// or a byte before a byte of the picture stands a row or a byte before it
// in `rows` too, as long as no match starts in a row and goes on past a
// run of its copies. A match that goes on where the one before ended, at
// the same distance, joins it.
void AppendZlibRows(Bytes& out, const uint8_t* rows, size_t line, const uint32_t* repeats,
                    size_t distinct) {
    KIVBCD_PER_THREAD Scratch scratch;
    size_t size = 0;
    for (size_t r = 0; r < distinct; ++r) size += line * repeats[r];
    BitWriter bits(out, scratch.room, ZlibBound(size));
    PutZlibHeader(bits);
    Tokens tokens(bits, scratch.tokens);

    Match pending;  // ends where the next byte goes
    auto flush = [&] {
        for (size_t n = pending.length; n > 0;) {
            size_t take = std::min(n, kMaxMatch);
            if (n - take > 0 && n - take < kMinMatch) take = n - kMinMatch;
            tokens.Match(take, pending.distance);
            n -= take;
        }
        pending.length = 0;
    };
    auto literals = [&](const uint8_t* bytes, size_t n) {
        flush();
        tokens.Literals(bytes, n);
    };
    auto match = [&](size_t length, size_t distance) {
        if (pending.length > 0 && pending.distance == distance) {
            pending.length += length;
            return;
        }
        flush();
        pending = {length, distance};
    };
    // Rows wider than the window are never matched with the row above,
    // and their copies are compressed as they come.
    const bool aboveInReach = line <= kWindow;
    auto longest = [&](size_t i, size_t end) {
        // Most bytes of a row of text match neither the byte before nor
        // the one above: one byte each tells.
        Match m;
        const uint8_t* p = rows + i;
        const bool run = i >= 1 && p[0] == p[-1];
        const bool up = aboveInReach && i >= line && p[0] == p[-static_cast<ptrdiff_t>(line)];
        if (!run && !up) return m;
        const size_t most = std::min(kMaxMatch, end - i);
        if (most < kMinMatch) return m;
        if (run) m = {Agreeing(p, p - 1, most), 1};
        if (up && m.length < most) {
            const size_t n = Agreeing(p, p - line, most);
            if (n > m.length) m = {n, line};
        }
        return m;
    };
    // Eight bytes at a time, a match can start at none of the first six
    // where no three bytes in a row equal the byte before each or the one
    // above. (Byte by byte, an EAN-13's PNG took 9.6 us to write, 7.8
    // with this.)
    auto quiet = [&](size_t i, size_t end) {
        size_t j = i + 1;
        while (j + 8 <= end && (!aboveInReach || j >= line)) {
            uint64_t word, before, up;
            std::memcpy(&word, rows + j, 8);
            std::memcpy(&before, rows + j - 1, 8);
            std::memcpy(&up, rows + j - (aboveInReach ? line : 1), 8);
            const uint64_t starts = (ThreeZeroBytes(word ^ before) | ThreeZeroBytes(word ^ up)) &
                                    0x0000808080808080u;
            if (starts != 0) return j - i + static_cast<size_t>(__builtin_ctzll(starts)) / 8;
            j += 6;
        }
        return j - i;
    };
    // In rows every match is taken as it comes: waiting for a longer one
    // made them 0.1 % smaller and took 4 % longer.
    constexpr size_t kGreedy = 0;
    size_t begin = 0;  // of the rows not yet compressed
    for (size_t r = 0; r < distinct; ++r) {
        if (repeats[r] == 1 && r + 1 < distinct) continue;
        const size_t end = (r + 1) * line;
        Lazily(rows, begin, end, kGreedy, longest, quiet, literals, match);
        begin = end;
        const size_t copies = line * (repeats[r] - 1);
        if (copies == 0) continue;
        if (aboveInReach && (copies >= kMinMatch || (pending.length > 0 && pending.distance == line)))
            match(copies, line);
        else
            // (The byte before a copy is its own last byte.)
            for (uint32_t k = 1; k < repeats[r]; ++k) {
                literals(rows + end - line, 1);
                Lazily(rows, end - line + 1, end, kGreedy, longest, quiet, literals, match);
            }
    }
    flush();
    tokens.Finish();
    bits.Finish();
    PutBigEndian(out, Adler32Rows(rows, line, repeats, distinct));
}

}  // namespace kivbcd::label
