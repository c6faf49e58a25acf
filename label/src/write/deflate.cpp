// Deflate made for what the library compresses. A label's rows mostly
// repeat the row above (the bars) or are runs of one byte (white margins,
// wide bars); the rest are short stretches of text, and a PDF's content is
// lines of numbers. So in a picture a run of rows alike is one match with
// the row above, and elsewhere a match is looked for with the row above and
// the byte before (a run) only, found from bits that say which bytes equal
// those; in other data with the byte before and the last place the next
// four bytes were seen, compared eight bytes at a time. The longest is
// taken. The matches and runs of literals then go out in Huffman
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

// Blocks of at most this many literals and matches, so that a large
// picture of noise needs no token list as large as itself.
constexpr size_t kBlockTokens = size_t{1} << 16;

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

// Leaves as their weight above their symbol (9 bits).
constexpr int kSymbolBits = 9;
constexpr uint32_t kSymbolMask = (1u << kSymbolBits) - 1;

// Canonical codes (RFC 1951, 3.2.2) of the `n` symbols of `keys` (in
// order), of which `ofLength[l]` have length l; the others' codes are left
// as they are (never sent).
void MakeCodes(const uint8_t* lengths, const uint32_t* keys, size_t n, const uint16_t* ofLength,
               Code* codes) {
    uint16_t next[kMostBits + 1];
    uint32_t code = 0;
    next[0] = 0;
    for (int bits = 1; bits <= kMostBits; ++bits) {
        code = (code + ofLength[bits - 1]) << 1;
        next[bits] = static_cast<uint16_t>(code);
    }
    for (size_t k = 0; k < n; ++k) {
        const uint32_t s = keys[k] & kSymbolMask;
        const int l = lengths[s];
        codes[s] = {static_cast<uint16_t>(Reversed(next[l]++, l)), static_cast<uint8_t>(l)};
    }
}

// The leaves of a code: each symbol whose count is not 0, as its count
// above its symbol, in the symbols' order, into `keys`; how many. Eight
// counts at a time are passed over where all are 0 (most of the literals
// of a label's rows never occur; one by one took about 700 more
// instructions of an EAN-13's PNG).
template <size_t N>
size_t Leaves(const uint32_t (&counts)[N], uint32_t* keys) {
    static_assert(N <= size_t{1} << kSymbolBits);
    size_t n = 0;
    size_t s = 0;
    for (; s + 8 <= N; s += 8) {
        uint64_t any[4];
        std::memcpy(any, counts + s, sizeof any);
        if ((any[0] | any[1] | any[2] | any[3]) == 0) continue;
        for (size_t k = s; k < s + 8; ++k) {
            keys[n] = counts[k] << kSymbolBits | static_cast<uint32_t>(k);
            n += counts[k] != 0;
        }
    }
    for (; s < N; ++s) {
        keys[n] = counts[s] << kSymbolBits | static_cast<uint32_t>(s);
        n += counts[s] != 0;
    }
    return n;
}

// Leaves sorted by weight: those below kCounted by counting them, the heavier ones after them by
// comparing, weight and then symbol. (Sorting them all by comparing took
// about 1 100 more instructions of an EAN-13's PNG.) The even and the odd
// leaves are counted and placed apart, each a weight's evens before its
// odds: most leaves weigh the same few counts, and one count for them all
// is a chain of stores and loads of it.
constexpr uint32_t kCounted = 16;
void SortLeaves(const uint32_t* leaf, size_t n, uint32_t* sorted) {
    uint32_t at[2][kCounted + 1] = {};
    auto bucket = [&](size_t k) { return std::min(leaf[k] >> kSymbolBits, kCounted); };
    for (size_t k = 0; k + 1 < n; k += 2) {
        ++at[0][bucket(k)];
        ++at[1][bucket(k + 1)];
    }
    if (n % 2) ++at[0][bucket(n - 1)];
    uint32_t sum = 0;
    for (uint32_t b = 0; b <= kCounted; ++b) {
        const uint32_t even = at[0][b];
        at[0][b] = sum;
        sum += even;
        const uint32_t odd = at[1][b];
        at[1][b] = sum;
        sum += odd;
    }
    const uint32_t heavy = at[0][kCounted];
    for (size_t k = 0; k + 1 < n; k += 2) {
        sorted[at[0][bucket(k)]++] = leaf[k];
        sorted[at[1][bucket(k + 1)]++] = leaf[k + 1];
    }
    if (n % 2) sorted[at[0][bucket(n - 1)]++] = leaf[n - 1];
    std::sort(sorted + heavy, sorted + n);
}

// The deepest a leaf can be in a Huffman tree of a block's counts: a leaf
// at depth d takes a total weight of at least Fibonacci(d + 2), and no
// alphabet's counts in a block add up to more than kBlockWeight.
constexpr size_t kBlockWeight = kBlockTokens + 1;  // the end of the block
constexpr int kDeepest = 32;
constexpr bool NoDeeperThan(int depth, size_t weight) {
    size_t a = 1, b = 1;  // Fibonacci(1), (2)
    for (int k = 2; k < depth + 2; ++k) {
        const size_t c = a + b;
        a = b;
        b = c;
    }
    return b > weight;  // Fibonacci(depth + 2) > weight
}
static_assert(NoDeeperThan(kDeepest, kBlockWeight));

// The Huffman code of the `n` leaves in `keys` (in the symbols' order),
// none longer than `most` bits: their lengths and codes (the other
// symbols' are left as they are: never sent); returns the bits of the
// symbols counted in it.
//
// The leaves sorted by weight, the two lightest trees are joined until one
// is left; the joined trees come out in order of weight, so the next
// lightest is the first leaf or the first tree not yet taken (by a
// branch: the choice made without one was a chain of loads and 0.3 us
// slower on an EAN-13's PNG, and the branches follow a pattern the
// predictor learns, most leaves weighing the same). Only how many leaves stand at
// each depth is taken from the tree, from how many joined trees stand at
// each: the lightest leaves go deepest. Where that is deeper than `most`,
// the deeper leaves move up to `most` and leaves move down one from the
// deepest level above until the lengths add up to a code again.
template <size_t N>
uint64_t MakeCode(const uint32_t* keys, size_t n, int most, uint8_t* lengths, Code* codes) {
    uint16_t ofLength[kDeepest + 1] = {};
    if (n < 2) {  // (one symbol, 1 bit; none is not asked for)
        if (n == 0) return 0;
        lengths[keys[0] & kSymbolMask] = 1;
        ofLength[1] = 1;
        MakeCodes(lengths, keys, n, ofLength, codes);
        return keys[0] >> kSymbolBits;
    }
    uint32_t leaf[N];
    SortLeaves(keys, n, leaf);
    constexpr uint32_t kHeaviest = ~uint32_t{0};
    uint32_t weight[N + 1];
    for (size_t k = 0; k < n; ++k) weight[k] = leaf[k] >> kSymbolBits;
    weight[n] = kHeaviest;
    uint32_t joined[N];
    uint16_t up[N];  // the tree each tree went into; up[N - 1] takes the leaves' stores
    size_t nextLeaf = 0;
    size_t nextTree = 0;
    // Each leaf's bits are its weight for every tree above it.
    uint64_t total = 0;
    for (size_t t = 0; t + 1 < n; ++t) {
        joined[t] = kHeaviest;  // not there yet
        uint32_t sum = 0;
        for (int child = 0; child < 2; ++child) {
            if (joined[nextTree] < weight[nextLeaf]) {
                sum += joined[nextTree];
                up[nextTree++] = static_cast<uint16_t>(t);
            } else {
                sum += weight[nextLeaf++];
            }
        }
        joined[t] = sum;
        total += sum;
    }
    // How many trees stand at each depth from the root (the last), a
    // tree's parent coming after it. A tree joined later is as heavy or
    // heavier, and no deeper (its parent was joined no earlier), so the
    // depths only grow going back and each depth's trees are counted as
    // one run: a tree is one deeper than those before it (after it in
    // order) where its parent is among the trees of the deepest depth so
    // far, and no tree's depth is kept. (Each tree's depth read back from
    // its parent's, stored just before, was a chain of stores and loads:
    // the writing of an EAN-13's PNG took 2-3 % longer.)
    uint16_t trees[kDeepest + 1];
    int deepest = 0;
    size_t top = n - 2;  // the first tree at depth `deepest`, the last in order
    for (size_t t = n - 2; t-- > 0;) {
        if (up[t] <= top) {  // its parent at depth `deepest`
            trees[deepest] = static_cast<uint16_t>(top - t);
            ++deepest;
            top = t;
        }
    }
    trees[deepest] = static_cast<uint16_t>(top + 1);
    trees[deepest + 1] = 0;
    // Each tree at depth d - 1 holds two nodes at depth d.
    for (int d = 1; d <= deepest + 1; ++d) ofLength[d] = static_cast<uint16_t>(2 * trees[d - 1] - trees[d]);
    if (deepest + 1 > most) {
        for (int d = most + 1; d <= deepest + 1; ++d) {
            ofLength[most] = static_cast<uint16_t>(ofLength[most] + ofLength[d]);
            ofLength[d] = 0;
        }
        uint32_t room = 0;  // in leaves of length `most`
        for (int d = 1; d <= most; ++d) room += uint32_t{ofLength[d]} << (most - d);
        for (; room > uint32_t{1} << most; --room) {
            // A leaf of length d < most moves down, and one of length
            // `most` takes the other place: one place of `most` less.
            int d = most - 1;
            while (ofLength[d] == 0) --d;
            --ofLength[d];
            ofLength[d + 1] = static_cast<uint16_t>(ofLength[d + 1] + 2);
            --ofLength[most];
        }
        total = 0;  // the leaves' bits at the lengths they now have
        for (size_t k = n, d = 1; d <= size_t(most); ++d)
            for (int c = ofLength[d]; c > 0; --c) total += d * (leaf[--k] >> kSymbolBits);
    }
    size_t k = n;  // the heaviest leaves get the shortest codes
    for (int d = 1; d <= most; ++d)
        for (int c = ofLength[d]; c > 0; --c) lengths[leaf[--k] & kSymbolMask] = static_cast<uint8_t>(d);
    MakeCodes(lengths, keys, n, ofLength, codes);
    return total;
}

// ------------------------------------------------------------------ writing bits

// Bits packed from the lowest: codes added to a word, and the word stored
// whole with the pointer moved by the whole bytes among them, without a
// branch. A plain value, so that a loop's copy stays in registers (the
// bytes it stores could be the fields of one kept in memory, read again
// after each store).
struct Bits {
    uint8_t* to;
    uint64_t bits = 0;
    int count = 0;  // below 8 after Flush

    // At most 56 bits added between flushes.
    void Add(uint32_t value, int length) {
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first bit is the lowest");
        bits |= uint64_t{value} << count;
        count += length;
    }
    void Add(const Code& code) { Add(code.bits, code.length); }
    void Flush() {
        std::memcpy(to, &bits, 8);
        const int bytes = count >> 3;  // at most 63 / 8
        to += bytes;
        bits >>= 8 * bytes;
        count &= 7;
    }
    void Put(uint32_t value, int length) {  // length <= 32
        Add(value, length);
        Flush();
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

// A block's symbols in order: a run of literals, `count` bytes of the data
// from `from` on; or a match, kMatch with its length in bits 15-23 and
// distance - 1 in bits 0-14, and in `from` its length's symbol index above
// its distance code (looked up once, when counted).
struct Token {
    uint32_t count;
    uint32_t from;
};
constexpr uint32_t kMatch = 0x80000000u;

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
constexpr int kRowHashBits = 10;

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

static_assert((kBlockTokens + 1) << kSymbolBits <= 0xFFFFFFFFu, "a weight and its symbol fit 32 bits");

// ------------------------------------------------------------------ a block

struct Counts {
    uint32_t literal[kLiteralSymbols] = {};
    uint32_t distance[kDistanceSymbols] = {};
};

// A match's length code and extra bits, then its distance's, at most
// 15 + 5 + 15 + 13 bits.
void PutMatch(Bits& bits, Token t, const Code* literal, const Code* distance) {
    const uint32_t length = (t.count >> 15) & 0x1FF;
    const uint32_t d = (t.count & 0x7FFF) + 1;
    const uint32_t i = t.from >> 8;
    const uint32_t code = t.from & 0xFF;
    const Code& l = literal[kFirstLengthSymbol + i];
    bits.Add(l.bits | (length - kLengthBase[i]) << l.length, l.length + kLengthExtra[i]);
    const Code& c = distance[code];
    bits.Add(c.bits | (d - kDistanceBase[code]) << c.length, c.length + kDistanceExtra[code]);
    bits.Flush();
}

// The code lengths of both codes run-length coded with symbols 16 (repeat
// the last 3-6 times), 17 (3-10 zeros) and 18 (11-138 zeros), each entry a
// symbol in its low 5 bits and the repeat count's extra value above, and
// the symbols counted. How long a run is changes from one to the next, so
// that branches on it are mispredicted: a run's entries are stored whether
// they are needed or not, and the end moved past those that are.
// (Branching on the runs, EAN-13's PNG took about 0.15 us more.)
struct LengthRuns {
    uint16_t* out;
    uint32_t counts[19] = {};

    // `run` zeros: 1 or 2 as themselves, 3-10 one 17, 11-138 one 18.
    void Zeros(size_t run) {
        for (; run > 138; run -= 138) Put(18 | (138 - 11) << 5, 1);
        const auto r = static_cast<uint32_t>(run);
        const uint32_t entry = r < 3 ? 0 : r < 11 ? 17 | (r - 3) << 5 : 18 | (r - 11) << 5;
        Put(entry, run < 3 ? run : 1);
    }
    // `run` (at least 1) lengths `l`: the first as itself, the others 3-6
    // in a 16, 1 or 2 as themselves.
    void Same(uint32_t l, size_t run) {
        Put(l, 1);
        auto more = static_cast<uint32_t>(run - 1);
        for (; more > 6; more -= 6) Put(16 | (6 - 3) << 5, 1);
        Put(more < 3 ? l : 16 | (more - 3) << 5, more < 3 ? more : 1);
    }
    // The lengths of a code's `n` symbols in `keys` (in order), the first
    // symbol's at `first` in `lengths`; `next`, the first length not yet
    // coded, moved past them.
    void Code(const uint8_t* lengths, const uint32_t* keys, size_t n, size_t first, size_t& next) {
        for (size_t k = 0; k < n;) {
            const size_t s = first + (keys[k] & kSymbolMask);
            const uint8_t l = lengths[s];
            size_t run = 1;
            while (k + run < n && first + (keys[k + run] & kSymbolMask) == s + run && lengths[s + run] == l) ++run;
            Zeros(s - next);
            Same(l, run);
            next = s + run;
            k += run;
        }
    }

private:
    // `n` (at most 2) entries, the second, where there are two, the same.
    void Put(uint32_t entry, size_t n) {
        out[0] = static_cast<uint16_t>(entry);
        out[1] = static_cast<uint16_t>(entry);
        out += n;
        counts[entry & 31] += static_cast<uint32_t>(n);
    }
};

constexpr uint8_t kRepeatExtra[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};

// Deflate's fixed codes: literals 0-143 in 8 bits, 144-255 in 9, 256-279 in
// 7, 280-287 in 8; every distance in 5.
struct FixedCodes {
    Code literal[288];
    Code distance[kDistanceSymbols];
};
const FixedCodes& Fixed() {
    static const FixedCodes codes = [] {
        FixedCodes c{};
        uint8_t literalLengths[288];
        uint32_t all[288];
        for (uint16_t s = 0; s < 288; ++s) {
            literalLengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
            all[s] = s;
        }
        uint16_t ofLength[kMostBits + 1] = {};
        ofLength[7] = 280 - 256;
        ofLength[8] = 144 + 288 - 280;
        ofLength[9] = 256 - 144;
        MakeCodes(literalLengths, all, 288, ofLength, c.literal);
        uint8_t distanceLengths[kDistanceSymbols];
        std::fill(std::begin(distanceLengths), std::end(distanceLengths), uint8_t{5});
        const uint16_t fives[kMostBits + 1] = {0, 0, 0, 0, 0, kDistanceSymbols};
        MakeCodes(distanceLengths, all, kDistanceSymbols, fives, c.distance);
        return c;
    }();
    return codes;
}

// Three literals of at most 15 bits a store.
void PutTokens(Bits& bits, const Token* tokens, size_t size, const uint8_t* data, const Code* literal,
               const Code* distance) {
    Bits local = bits;
    for (size_t k = 0; k < size; ++k) {
        const Token t = tokens[k];
        if (t.count & kMatch) {
            PutMatch(local, t, literal, distance);
            continue;
        }
        const uint8_t* p = data + t.from;
        const uint8_t* end = p + t.count;
        for (; end - p >= 3; p += 3) {
            local.Add(literal[p[0]]);
            local.Add(literal[p[1]]);
            local.Add(literal[p[2]]);
            local.Flush();
        }
        for (; p < end; ++p) local.Add(literal[*p]);
        local.Flush();
    }
    bits = local;
}

void PutBlock(Bits& bits, const Token* tokens, size_t size, const uint8_t* data, Counts& counts,
              size_t symbols, bool last) {
    counts.literal[kEndOfBlock] = 1;
    uint32_t literalKeys[kLiteralSymbols];
    uint32_t distanceKeys[kDistanceSymbols];
    const size_t literals = Leaves(counts.literal, literalKeys);
    size_t distances = Leaves(counts.distance, distanceKeys);
    // At least one distance code, even where no match needs one.
    if (distances == 0) {
        distanceKeys[0] = 0;
        distances = 1;
    }
    // Both codes' lengths as they are sent, each up to its last symbol in
    // use (the end of the block among the literals), one after the other.
    const size_t literalCount = (literalKeys[literals - 1] & kSymbolMask) + size_t{1};
    const size_t distanceCount = (distanceKeys[distances - 1] & kSymbolMask) + size_t{1};
    uint8_t lengths[kLiteralSymbols + kDistanceSymbols];
    Code literal[kLiteralSymbols];
    Code distance[kDistanceSymbols];
    uint64_t dynamic = MakeCode<kLiteralSymbols>(literalKeys, literals, kMostBits, lengths, literal);
    dynamic += MakeCode<kDistanceSymbols>(distanceKeys, distances, kMostBits, lengths + literalCount, distance);

    uint16_t runs[kLiteralSymbols + kDistanceSymbols + 1];
    LengthRuns coded{runs};
    size_t next = 0;
    coded.Code(lengths, literalKeys, literals, 0, next);
    coded.Code(lengths, distanceKeys, distances, literalCount, next);
    const auto runCount = static_cast<size_t>(coded.out - runs);
    const uint32_t* lengthCounts = coded.counts;
    uint32_t lengthKeys[19];
    const size_t lengthSymbols = Leaves(coded.counts, lengthKeys);
    uint8_t lengthLengths[19] = {};  // all sent, in their order
    Code lengthCodes[19];
    dynamic += MakeCode<19>(lengthKeys, lengthSymbols, kMostLengthBits, lengthLengths, lengthCodes);
    int orderCount = 19;
    while (orderCount > 4 && lengthLengths[kLengthOrder[orderCount - 1]] == 0) --orderCount;
    dynamic += 5 + 5 + 4 + 3 * static_cast<uint64_t>(orderCount) + 2 * uint64_t{lengthCounts[16]} +
               3 * uint64_t{lengthCounts[17]} + 7 * uint64_t{lengthCounts[18]};

    // In the fixed codes every literal takes 8 bits but 144-255 (9) and
    // 256-279 (7), every distance 5. The extra values' bits are the same
    // in either.
    uint64_t extra = 0;
    uint64_t matches = 0;
    for (size_t k = literals; k-- > 0 && (literalKeys[k] & kSymbolMask) >= kFirstLengthSymbol;)
        extra += uint64_t{literalKeys[k] >> kSymbolBits} * kLengthExtra[(literalKeys[k] & kSymbolMask) - kFirstLengthSymbol];
    for (size_t k = 0; k < distances; ++k) {
        const uint32_t count = distanceKeys[k] >> kSymbolBits;
        extra += uint64_t{count} * kDistanceExtra[distanceKeys[k] & kSymbolMask];
        matches += count;
    }
    uint32_t nine = 0;
    uint32_t seven = 0;
    for (size_t s = 144; s < 256; ++s) nine += counts.literal[s];
    for (size_t s = 256; s < 280; ++s) seven += counts.literal[s];
    const uint64_t fixedBits = 8 * (uint64_t{symbols} + 1) + nine - seven + 5 * matches + extra;
    dynamic += extra;

    const FixedCodes& fixed = Fixed();
    bits.Put(last ? 1 : 0, 1);
    if (fixedBits <= dynamic) {
        bits.Put(1, 2);
        PutTokens(bits, tokens, size, data, fixed.literal, fixed.distance);
        bits.Put(fixed.literal[kEndOfBlock]);
        return;
    }
    Bits header = bits;  // (a copy, as PutTokens's)
    header.Add(2, 2);
    header.Add(static_cast<uint32_t>(literalCount - 257), 5);
    header.Add(static_cast<uint32_t>(distanceCount - 1), 5);
    header.Add(static_cast<uint32_t>(orderCount - 4), 4);
    header.Flush();
    // Eight lengths of 3 bits a store, then four runs of at most 7 + 7.
    for (int i = 0; i < orderCount; ++i) {
        header.Add(lengthLengths[kLengthOrder[i]], 3);
        if (i % 8 == 7) header.Flush();
    }
    header.Flush();
    for (size_t i = 0; i < runCount; ++i) {
        const int s = runs[i] & 31;
        const Code& c = lengthCodes[s];
        header.Add(c.bits | static_cast<uint32_t>(runs[i] >> 5) << c.length, c.length + kRepeatExtra[s]);
        if (i % 4 == 3) header.Flush();
    }
    header.Flush();
    bits = header;
    PutTokens(bits, tokens, size, data, literal, distance);
    bits.Put(literal[kEndOfBlock]);
}

// Adler-32's sums a and b carried over `size` more bytes, reduced every
// 5552 bytes (the most before b passes 2^32). Sixteen bytes at a time, in
// vectors: each byte's place keeps the sum of its bytes, whose sum then
// adds to a and, weighted from 16 down to 1, to b, and b takes 16 times a
// for every sixteen, a kept as the bytes before each sixteen summed in four
// lanes. The bytes are widened to 32-bit lanes by interleaving them with
// zeros, twice (SSE2's unpacking). (Eight bytes at a time in plain words,
// the sums took about 3 800 instructions of an EAN-13's PNG, this 2 300.)
void AddAdler32(uint32_t& sumA, uint32_t& sumB, const uint8_t* p, size_t size) {
    typedef uint8_t Bytes16 __attribute__((vector_size(16)));
    typedef uint16_t Halves8 __attribute__((vector_size(16)));
    typedef uint32_t Words4 __attribute__((vector_size(16)));
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a byte and the zeros after it make a lane");
    constexpr uint64_t kModulus = 65521;
    constexpr size_t kMost = 5552;
    static_assert(kMost % 16 == 0);
    constexpr Words4 kWeights[4] = {{16, 15, 14, 13}, {12, 11, 10, 9}, {8, 7, 6, 5}, {4, 3, 2, 1}};
    auto sum = [](Words4 v) { return uint64_t{v[0]} + v[1] + v[2] + v[3]; };
    uint64_t a = sumA;  // (in locals: the bytes could be the sums)
    uint64_t b = sumB;
    while (size > 0) {
        const size_t block = std::min(size, kMost);
        size -= block;
        const size_t rounds = block / 16;
        Words4 places[4] = {};  // bytes 0-3, 4-7, 8-11, 12-15 of every sixteen
        Words4 all = {};        // the bytes so far
        Words4 before = {};     // `all` before each sixteen
        for (size_t r = 0; r < rounds; ++r, p += 16) {
            Bytes16 x;
            std::memcpy(&x, p, 16);
            const Bytes16 z = {};
            const Halves8 zh = {};
            const auto low = reinterpret_cast<Halves8>(
                __builtin_shufflevector(x, z, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
            const auto high = reinterpret_cast<Halves8>(
                __builtin_shufflevector(x, z, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
            const Words4 w[4] = {
                reinterpret_cast<Words4>(__builtin_shufflevector(low, zh, 0, 8, 1, 9, 2, 10, 3, 11)),
                reinterpret_cast<Words4>(__builtin_shufflevector(low, zh, 4, 12, 5, 13, 6, 14, 7, 15)),
                reinterpret_cast<Words4>(__builtin_shufflevector(high, zh, 0, 8, 1, 9, 2, 10, 3, 11)),
                reinterpret_cast<Words4>(__builtin_shufflevector(high, zh, 4, 12, 5, 13, 6, 14, 7, 15))};
            before += all;
            for (int q = 0; q < 4; ++q) places[q] += w[q];
            all += (w[0] + w[1]) + (w[2] + w[3]);
        }
        Words4 weighted = {};
        for (int q = 0; q < 4; ++q) weighted += places[q] * kWeights[q];
        b += 16 * rounds * a + 16 * sum(before) + sum(weighted);
        a += sum(all);
        for (const uint8_t* end = p + block % 16; p < end; ++p) {
            a += *p;
            b += a;
        }
        a %= kModulus;
        b %= kModulus;
    }
    sumA = static_cast<uint32_t>(a);
    sumB = static_cast<uint32_t>(b);
}

uint32_t Adler32(const uint8_t* p, size_t size) {
    uint32_t a = 1;
    uint32_t b = 0;
    AddAdler32(a, b, p, size);
    return b << 16 | a;
}

// The Adler-32 of rows, each standing `repeats` times in a row: a row adds
// to a the sum of its bytes s and to b its length n times the a before it
// and the sum w of its bytes weighted from n down to 1; k more rows alike
// add k s to a and k n a + n s k (k - 1) / 2 + k w to b, without reading
// them again.
uint32_t Adler32Rows(const uint8_t* rows, size_t line, const uint32_t* repeats, size_t distinct) {
    constexpr uint64_t kModulus = 65521;
    uint32_t a = 1;
    uint32_t b = 0;
    const uint64_t n = line % kModulus;
    for (size_t r = 0; r < distinct;) {
        // The rows standing once, one after the other, in one go.
        size_t single = r;
        while (single + 1 < distinct && repeats[single] == 1) ++single;
        AddAdler32(a, b, rows + r * line, (single - r) * line);
        const uint64_t a0 = a;
        const uint64_t b0 = b;
        AddAdler32(a, b, rows + single * line, line);
        r = single + 1;
        if (repeats[single] == 1) continue;
        const uint64_t s = (a + kModulus - a0) % kModulus;
        const uint64_t w = (b + 2 * kModulus - b0 - n * a0 % kModulus) % kModulus;
        const uint64_t k = (repeats[single] - 1) % kModulus;
        const uint64_t pairs = uint64_t{repeats[single] - 1} * (repeats[single] - 2) / 2 % kModulus;
        b = static_cast<uint32_t>((b + k * n % kModulus * a + n * s % kModulus * pairs + k * w) % kModulus);
        a = static_cast<uint32_t>((a + k * s) % kModulus);
    }
    return b << 16 | a;
}

// The CRC of a byte.
constexpr std::array<uint32_t, 256> kCrc = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}();
static_assert(kCrc[1] == 0x77073096u && kCrc[255] == 0x2D02EF8Du);

// Eight tables, so that eight bytes go through in one step: table k of
// byte k of a word followed by `last` - k zeros.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;
constexpr CrcTables MakeCrcTables(size_t last) {
    CrcTables t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = kCrc[n];
        for (size_t zeros = 0; zeros < last - 7; ++zeros) c = (c >> 8) ^ kCrc[c & 0xFF];
        for (size_t k = 8; k-- > 0;) {
            t[k][n] = c;
            c = (c >> 8) ^ kCrc[c & 0xFF];
        }
    }
    return t;
}
constexpr CrcTables kCrcWord = MakeCrcTables(7);  // the CRC of a word

// The CRC of `word`, the CRC so far in its low bytes.
uint32_t CrcOfWord(uint64_t word, const CrcTables& tables) {
    uint32_t c = 0;
    for (size_t k = 0; k < 8; ++k) c ^= tables[k][(word >> (8 * k)) & 0xFF];
    return c;
}

// The data as kLanes words at a time, a word of each lane of words: each
// lane's CRC is carried kLanes words on, into the lane's next word, by
// tables of a byte followed by as many zeros, so that the lanes go through
// side by side (word after word, a chain of loads, the CRC took 6 % of the
// writing of an EAN-13's PNG, in lanes 4 %); the last round's words, with
// what is carried into them, go through one after the other.
constexpr size_t kLanes = 4;
constexpr CrcTables kCrcLanes = MakeCrcTables(8 * kLanes - 1);

}  // namespace

uint32_t Crc32(uint32_t crc, const uint8_t* p, size_t size) {
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "byte 0 of a word is its lowest");
    auto word = [&](size_t k) {
        uint64_t w;
        std::memcpy(&w, p + 8 * k, 8);
        return w;
    };
    uint32_t c = ~crc;
    if (size >= 2 * 8 * kLanes) {
        uint32_t lane[kLanes] = {c};
        const size_t rounds = size / (8 * kLanes);
        for (size_t r = 0; r + 1 < rounds; ++r, p += 8 * kLanes)
            for (size_t j = 0; j < kLanes; ++j) lane[j] = CrcOfWord(word(j) ^ lane[j], kCrcLanes);
        c = 0;
        for (size_t j = 0; j < kLanes; ++j) c = CrcOfWord(word(j) ^ lane[j] ^ c, kCrcWord);
        p += 8 * kLanes;
        size -= 8 * kLanes * rounds;
    }
    for (; size >= 8; size -= 8, p += 8) c = CrcOfWord(word(0) ^ c, kCrcWord);
    for (; size > 0; --size, ++p) c = kCrc[(c ^ *p) & 0xFF] ^ (c >> 8);
    return ~c;
}

namespace {

// The tokens of a stream gathered into blocks and counted for their codes.
class Tokens {
public:
    Tokens(BitWriter& bits, std::vector<Token>& list, const uint8_t* data)
        : bits_(bits), data_(data) {
        list.resize(kBlockTokens);
        list_ = list.data();
    }
    // The `n` bytes of the data from `from` on, as literals, counted four
    // a step (one a step took about 950 more instructions of an EAN-13's
    // PNG).
    void Literals(size_t from, size_t n) {
        while (n > 0) {
            const size_t take = std::min(n, kBlockTokens - symbols_);
            const uint8_t* p = data_ + from;
            size_t k = 0;
            for (; k + 4 <= take; k += 4) {
                ++counts_.literal[p[k]];
                ++counts_.literal[p[k + 1]];
                ++counts_.literal[p[k + 2]];
                ++counts_.literal[p[k + 3]];
            }
            for (; k < take; ++k) ++counts_.literal[p[k]];
            if (size_ > 0 && (list_[size_ - 1].count & kMatch) == 0 &&
                list_[size_ - 1].from + list_[size_ - 1].count == from)
                list_[size_ - 1].count += static_cast<uint32_t>(take);
            else
                list_[size_++] = {static_cast<uint32_t>(take), static_cast<uint32_t>(from)};
            symbols_ += take;
            from += take;
            n -= take;
            if (symbols_ == kBlockTokens) EndBlock(false);
        }
    }
    void Match(size_t length, size_t distance) {
        Match(length, distance, static_cast<uint32_t>(DistanceCode(static_cast<uint32_t>(distance))));
    }
    // With the distance's code known.
    void Match(size_t length, size_t distance, uint32_t code) {
        const uint32_t i = kLengthIndex[length];
        list_[size_++] = {kMatch | static_cast<uint32_t>(length) << 15 | static_cast<uint32_t>(distance - 1),
                          i << 8 | code};
        ++counts_.literal[kFirstLengthSymbol + i];
        ++counts_.distance[code];
        if (++symbols_ == kBlockTokens) EndBlock(false);
    }
    void Finish() { EndBlock(true); }

private:
    void EndBlock(bool last) {
        PutBlock(bits_.bits, list_, size_, data_, counts_, symbols_, last);
        size_ = 0;
        symbols_ = 0;
        counts_ = Counts{};
    }
    BitWriter& bits_;
    Token* list_;
    const uint8_t* data_;
    size_t size_ = 0;     // tokens
    size_t symbols_ = 0;  // literals and matches
    Counts counts_;
};

struct Match {
    size_t length = 0;
    size_t distance = 0;
};

// Lazily: a match shorter than `goodEnough` waits when the next byte
// starts a longer one. `longest(i, end)` is the longest match at i that
// ends by `end`. The matches and literals of the bytes from `begin` to
// `end` go to `literal` (a byte's place) and `match`.
template <class Longest, class Literal, class PutMatch>
void Lazily(size_t begin, size_t end, size_t goodEnough, Longest longest, Literal literal,
            PutMatch match) {
    if (begin == end) return;
    Match next = longest(begin, end);
    for (size_t i = begin; i < end;) {
        Match m = next;
        if (m.length >= kMinMatch && m.length < goodEnough && i + 1 < end) {
            next = longest(i + 1, end);
            if (next.length > m.length + 1) {
                // next is the match at i + 1.
                literal(i);
                ++i;
                continue;
            }
        }
        if (m.length >= kMinMatch) {
            match(m.length, m.distance);
            i += m.length;
        } else {
            literal(i);
            ++i;
        }
        if (i < end) next = longest(i, end);
    }
}

// Bit p of `before` (in words of 64 bits) set where byte p of the data
// equals the byte before it, of `above` where it equals the byte `line`
// before it. Sixteen bytes at a time, compared as vectors, each word of
// lanes (0xFF where the bytes are equal) gathered into eight bits by a
// multiplication that moves bit 8k to bit 56 + k (no two of its terms meet,
// so nothing carries). (Eight bytes at a time in plain words, the bits took
// about 4 200 instructions of an EAN-13's PNG, this 2 900, and the PNG 4 %
// more time.) The first row's and the last bytes, eight at a time, take the
// top bit of each byte of their difference that is not 0, the word's bits
// then turned over.
void SameAs(const uint8_t* data, size_t size, size_t line, uint64_t* before, uint64_t* above) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    constexpr uint64_t kLowBits = 0x0101010101010101u;
    constexpr uint64_t kGather = 0x0102040810204080u;
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "byte 0 of a word is its lowest");
    auto differing = [](uint64_t x) {
        const uint64_t top = ((x & kLow7) + kLow7) | x;
        return (top >> 7 & kLowBits) * kGather >> 56;
    };
    typedef uint8_t Bytes16 __attribute__((vector_size(16)));
    typedef uint64_t Words2 __attribute__((vector_size(16)));
    auto same16 = [](const uint8_t* p, const uint8_t* q) {
        Bytes16 x, y;
        std::memcpy(&x, p, 16);
        std::memcpy(&y, q, 16);
        const auto equal = reinterpret_cast<Words2>(x == y);
        return ((equal[0] & kLowBits) * kGather >> 56) | ((equal[1] & kLowBits) * kGather >> 56) << 8;
    };
    for (size_t w = 0; w * 64 < size; ++w) {
        const size_t first = w * 64;
        uint64_t b = 0;
        uint64_t u = 0;
        if (first >= line && first + 64 <= size) {
            for (size_t g = 0; g < 4; ++g) {
                const uint8_t* p = data + first + 16 * g;
                b |= same16(p, p - 1) << (16 * g);
                u |= same16(p, p - line) << (16 * g);
            }
        } else {
            // The first row's and the last bytes: each eight as above where
            // all of them have a byte before or above, else one by one.
            for (size_t p = first; p < first + 64 && p < size; p += 8) {
                const size_t shift = p - first;
                const bool whole = p + 8 <= size;
                uint64_t x = 0;
                if (whole) std::memcpy(&x, data + p, 8);
                auto same = [&](size_t distance) -> uint64_t {
                    if (whole && p >= distance) {
                        uint64_t y;
                        std::memcpy(&y, data + p - distance, 8);
                        return (~differing(x ^ y) & 0xFF) << shift;
                    }
                    uint64_t m = 0;
                    for (size_t q = std::max(p, distance); q < p + 8 && q < size; ++q)
                        if (data[q] == data[q - distance]) m |= uint64_t{1} << (q - first);
                    return m;
                };
                b |= same(1);
                u |= same(line);
            }
        }
        before[w] = b;
        above[w] = u;
    }
}

// How many bits of `mask` from bit p on are set, up to `most` (at least
// 1), `word` the word of bit p shifted down to it (read by the caller with
// the word of the starts, not after it).
size_t SetFrom(const uint64_t* mask, size_t p, size_t most, uint64_t word) {
    size_t n = 0;
    for (;;) {
        const size_t bit = (p + n) % 64;
        const uint64_t clear = ~word;  // the bits shifted in count as clear
        const size_t set = clear == 0 ? 64 : static_cast<size_t>(__builtin_ctzll(clear));
        n += set;
        if (set < 64 - bit || n >= most) break;
        word = mask[(p + n) / 64];
    }
    return std::min(n, most);
}

// Bit k set where bits k, k + 1 and k + 2 of the mask are, `next` the
// mask's next word.
uint64_t ThreeSet(uint64_t word, uint64_t next) {
    return word & (word >> 1 | next << 63) & (word >> 2 | next << 62);
}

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
    Tokens tokens(bits, scratch.tokens, data);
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
        0, size, kGoodEnough, longest, [&](size_t i) { tokens.Literals(i, 1); },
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
//
// Which bytes equal the byte before and the one above is worked out for
// all the rows first, a bit a byte, so that the places where a match
// starts (three such bytes in a row) and its length come from the bits.
// (Looking at the bytes at each place, the search took about 25 000
// instructions of an EAN-13's PNG; with the bits, their making included,
// about 10 000.)
void AppendZlibRows(Bytes& out, const uint8_t* rows, size_t line, const uint32_t* repeats,
                    size_t distinct) {
    static_assert((kLargestPictureSide + 7) / 8 + 1 <= kWindow, "a PNG row is within reach of the next");
    struct Scratch {
        std::vector<Token> tokens;
        Bytes room;
        std::vector<uint64_t> before;  // bit p: byte p of rows equals byte p - 1
        std::vector<uint64_t> above;   // bit p: byte p equals byte p - line
        std::vector<uint64_t> starts;  // bit p: a match of 3 bytes starts at p
        std::vector<uint32_t> ends;    // of each row's copies, in rows of the picture
        std::vector<uint32_t> same;    // the row before with the same hash, + 1 (0: none)
        std::array<uint32_t, size_t{1} << kRowHashBits> last{};  // + base, as Scratch's
        uint32_t base = 1;
    };
    KIVBCD_PER_THREAD Scratch scratch;
    size_t size = 0;
    for (size_t r = 0; r < distinct; ++r) size += line * repeats[r];
    const size_t held = line * distinct;
    const size_t words = (held + 63) / 64;
    scratch.before.resize(words + 1);
    scratch.above.resize(words + 1);
    SameAs(rows, held, line, scratch.before.data(), scratch.above.data());
    scratch.before[words] = scratch.above[words] = 0;
    const uint64_t* before = scratch.before.data();
    const uint64_t* above = scratch.above.data();
    scratch.starts.resize(words + 1);
    uint64_t* starts = scratch.starts.data();
    for (size_t w = 0; w < words; ++w)
        starts[w] = ThreeSet(before[w], before[w + 1]) | ThreeSet(above[w], above[w + 1]);
    starts[words] = 0;

    BitWriter bits(out, scratch.room, ZlibBound(size));
    PutZlibHeader(bits);
    Tokens tokens(bits, scratch.tokens, rows);

    Match pending;  // ends where the next byte goes
    uint32_t pendingCode = 0;  // its distance's code
    // The two distances' codes, looked up once (for each match, the
    // looking up was 1 % of an EAN-13's PNG).
    const auto nextCode = static_cast<uint32_t>(DistanceCode(1));
    const auto aboveCode = static_cast<uint32_t>(DistanceCode(static_cast<uint32_t>(line)));
    auto flush = [&] {
        for (size_t n = pending.length; n > 0;) {
            size_t take = std::min(n, kMaxMatch);
            if (n - take > 0 && n - take < kMinMatch) take = n - kMinMatch;
            tokens.Match(take, pending.distance, pendingCode);
            n -= take;
        }
        pending.length = 0;
    };
    auto literals = [&](size_t from, size_t n) {
        if (n == 0) return;
        flush();
        tokens.Literals(from, n);
    };
    auto match = [&](size_t length, size_t distance, uint32_t code) {
        if (pending.length > 0 && pending.distance == distance) {
            pending.length += length;
            return;
        }
        flush();
        pending = {length, distance};
        pendingCode = code;
    };
    // The bytes from `begin` to `end`: at each byte the longer of the
    // matches with the byte before and the row above (the byte before
    // where they are as long), where one is at least 3 long, else a
    // literal.
    auto compress = [&](size_t begin, size_t end) __attribute__((always_inline)) {
        size_t literal = begin;  // the first byte not yet sent
        size_t at = begin;
        while (at < end) {
            size_t w = at / 64;
            uint64_t next = starts[w] & (~uint64_t{0} << (at % 64));
            while (next == 0 && ++w * 64 < end) next = starts[w];
            if (next == 0) break;
            const size_t start = w * 64 + static_cast<size_t>(__builtin_ctzll(next));
            if (start >= end) break;
            const size_t most = end - start;
            const uint64_t runBits = before[w] >> (start % 64);  // (start / 64 is w)
            const uint64_t upBits = above[w] >> (start % 64);
            const size_t run = runBits & 1 ? SetFrom(before, start, most, runBits) : 0;
            const size_t up = upBits & 1 ? SetFrom(above, start, most, upBits) : 0;
            const size_t length = std::max(run, up);
            if (length < kMinMatch) {  // cut short by `end`
                at = start + 1;
                continue;
            }
            literals(literal, start - literal);
            if (run >= up)
                match(length, 1, nextCode);
            else
                match(length, line, aboveCode);
            at = literal = start + length;
        }
        literals(literal, end - literal);
    };
    // Rows that stand again further back (a turned label's rows are the
    // columns of the bars and the text, and the same bar over the same
    // part of a glyph comes back): the rows from r on as one match with
    // earlier rows, found by a hash of their bytes. The match lines up the
    // last copy of r with the last copy of the row it repeats (which must
    // stand at least as often), and goes on over the rows after them while
    // they are the same and stand as often (the last may stand less often
    // in r's run). (Turned labels came out 15-40 % larger than zlib's
    // default level without, 2-11 % with; it costs an unturned label 2-4 %
    // of its writing.)
    if (scratch.base >= 0x7FFFFFFFu - distinct) {
        scratch.last.fill(0);
        scratch.base = 1;
    }
    const uint32_t base = scratch.base;
    scratch.base += static_cast<uint32_t>(distinct);
    scratch.ends.resize(distinct);
    scratch.same.resize(distinct);
    uint32_t* ends = scratch.ends.data();
    uint32_t* same = scratch.same.data();
    uint32_t* lastOf = scratch.last.data();
    auto sameRow = [&](size_t a, size_t b) { return std::memcmp(rows + a * line, rows + b * line, line) == 0; };
    constexpr int kTries = 16;  // earlier rows with the hash looked at
    constexpr size_t kUnlike = 6;
    // How many bytes of row r equal the one above.
    auto alike = [&](size_t r) {
        size_t n = 0;
        const size_t first = r * line;
        for (size_t p = first; p < first + line;) {
            const size_t bit = p % 64;
            const size_t take = std::min(64 - bit, first + line - p);
            const uint64_t word = above[p / 64] >> bit;
            n += static_cast<size_t>(__builtin_popcountll(take == 64 ? word : word & ((uint64_t{1} << take) - 1)));
            p += take;
        }
        return n;
    };
    // The rows from r on that repeat earlier ones, and their distance in
    // the picture, or 0 rows.
    auto repeated = [&](size_t r, uint32_t hash, size_t& distance) {
        size_t most = 0;
        const size_t start = r == 0 ? 0 : ends[r - 1];
        int tries = kTries;
        for (uint32_t e = lastOf[hash]; e >= base && tries-- > 0; e = same[e - base]) {
            const size_t q = e - base;
            const size_t d = line * (start + repeats[r] - ends[q]);
            if (d > kWindow) break;
            if (repeats[q] < repeats[r] || !sameRow(r, q)) continue;
            size_t k = 1;
            while (r + k < distinct && q + k < r && repeats[r + k] <= repeats[q + k] && sameRow(r + k, q + k)) {
                const bool whole = repeats[r + k] == repeats[q + k];
                ++k;
                if (!whole) break;
            }
            if (k > most) {
                most = k;
                distance = d;
            }
        }
        // One row alone only where it is unlike the row above in a few
        // bytes: a row close to it costs less as its matches with it than
        // a far match (turned labels at scale 2 came out 4 % larger than
        // before). (A row of 2 bytes standing once is too short for a
        // match.)
        if (most == 1 && (line * repeats[r] < kMinMatch || (r > 0 && line - alike(r) < kUnlike))) return size_t{0};
        return most;
    };
    // The sum of a row's words (its last bytes as one more, over some
    // already added), mixed: rows alike are told apart by comparing them.
    auto hashOf = [&](size_t r) {
        const uint8_t* p = rows + r * line;
        uint64_t sum = 0;
        if (line >= 8) {
            uint64_t w;
            for (size_t x = 0; x + 8 <= line; x += 8) {
                std::memcpy(&w, p + x, 8);
                sum += w;
            }
            std::memcpy(&w, p + line - 8, 8);
            sum += w;
        } else {
            for (size_t x = 0; x < line; ++x) sum = sum << 8 | p[x];
        }
        return static_cast<uint32_t>((sum * 0x9E3779B97F4A7C15u) >> (64 - kRowHashBits));
    };
    auto enter = [&](size_t r, uint32_t hash) {
        same[r] = lastOf[hash];
        lastOf[hash] = base + static_cast<uint32_t>(r);
    };

    size_t begin = 0;  // of the rows not yet compressed
    size_t picture = 0;  // rows of the picture before row r
    for (size_t r = 0; r < distinct;) {
        const uint32_t hash = hashOf(r);
        size_t distance = 0;
        if (const size_t k = repeated(r, hash, distance); k > 0) {
            compress(begin, r * line);
            const size_t from = picture;
            for (size_t j = r; j < r + k; ++j) {
                picture += repeats[j];
                ends[j] = static_cast<uint32_t>(picture);
                enter(j, j == r ? hash : hashOf(j));
            }
            match(line * (picture - from), distance, static_cast<uint32_t>(DistanceCode(static_cast<uint32_t>(distance))));
            r += k;
            begin = r * line;
            continue;
        }
        enter(r, hash);
        picture += repeats[r];
        ends[r] = static_cast<uint32_t>(picture);
        ++r;
        if (repeats[r - 1] == 1 && r < distinct) continue;
        const size_t end = r * line;
        compress(begin, end);
        begin = end;
        const size_t copies = line * (repeats[r - 1] - 1);
        if (copies >= kMinMatch || (copies > 0 && pending.length > 0 && pending.distance == line))
            match(copies, line, aboveCode);
        else
            literals(end - line, copies);  // one copy of a row of 2 bytes
    }
    flush();
    tokens.Finish();
    bits.Finish();
    PutBigEndian(out, Adler32Rows(rows, line, repeats, distinct));
}

}  // namespace kivbcd::label
