// The library's zlib streams read back by zlib itself, on data made to
// reach the writer's edges: several blocks, rows of every width from 2
// bytes (a copy too short to be a match), runs of copies longer than a
// match, bytes that match across rows, and plain noise.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <vector>

#include "write/deflate.h"

namespace kivbcd::label {
namespace {

Bytes Inflated(const Bytes& stream, size_t size) {
    Bytes out(size + 1);
    uLongf got = uLongf(out.size());
    if (uncompress(out.data(), &got, stream.data(), uLong(stream.size())) != Z_OK) return {};
    out.resize(got);
    return out;
}

// Rows of `line` bytes: each either a copy of the one before with a few
// bytes changed (a label's text band), a run of one byte, or noise; the
// distinct ones and how often each stands, and the picture they make.
struct Rows {
    Bytes distinct;
    std::vector<uint32_t> repeats;
    Bytes picture;
};

Rows MakeRows(size_t line, size_t count, std::mt19937& rng) {
    Rows r;
    Bytes row(line, 0);
    for (size_t k = 0; k < count; ++k) {
        switch (rng() % 4) {
            case 0:
                for (uint8_t& b : row) b = uint8_t(rng());
                break;
            case 1: std::fill(row.begin(), row.end(), uint8_t(rng() % 2 ? 0xFF : 0x00)); break;
            default:
                for (int changes = 1 + int(rng() % 3); changes > 0; --changes) row[rng() % line] ^= uint8_t(1 << (rng() % 8));
        }
        if (!r.repeats.empty() && std::equal(row.begin(), row.end(), r.distinct.end() - long(line))) {
            ++r.repeats.back();  // the writer's rows differ from the one above
        } else {
            r.distinct.insert(r.distinct.end(), row.begin(), row.end());
            r.repeats.push_back(rng() % 3 == 0 ? 1 + uint32_t(rng() % 300) : 1);
        }
    }
    for (size_t d = 0; d < r.repeats.size(); ++d)
        for (uint32_t k = 0; k < r.repeats[d]; ++k)
            r.picture.insert(r.picture.end(), r.distinct.begin() + long(d * line),
                             r.distinct.begin() + long((d + 1) * line));
    return r;
}

TEST(Deflate, RowsReadBackByZlib) {
    std::mt19937 rng(20270104);
    // Widths from a row of 2 bytes (one pixel and the filter byte) to more
    // than a match; the last picture, of noise, takes several blocks.
    for (size_t line : {2, 3, 4, 9, 44, 61, 259, 700, 4097}) {
        SCOPED_TRACE(line);
        for (int k = 0; k < 6; ++k) {
            const Rows r = MakeRows(line, 1 + rng() % 120, rng);
            Bytes stream;
            AppendZlibRows(stream, r.distinct.data(), line, r.repeats.data(), r.repeats.size());
            ASSERT_EQ(Inflated(stream, r.picture.size()), r.picture);
        }
    }
    Rows noise;
    for (size_t k = 0; k < 300 * 400; ++k) noise.distinct.push_back(uint8_t(rng()));
    noise.repeats.assign(300, 1);
    Bytes stream;
    AppendZlibRows(stream, noise.distinct.data(), 400, noise.repeats.data(), noise.repeats.size());
    ASSERT_EQ(Inflated(stream, noise.distinct.size()), noise.distinct);
}

// Rows drawn from a few, as a turned label's: each comes back after
// others, standing as often as before, more or less often, within the
// window and beyond it.
TEST(Deflate, RowsThatComeBackReadBackByZlib) {
    std::mt19937 rng(90);
    for (size_t line : {2, 3, 27, 105, 700, 4097}) {
        SCOPED_TRACE(line);
        std::vector<Bytes> kinds(2 + rng() % 6, Bytes(line));
        for (Bytes& kind : kinds)
            for (uint8_t& b : kind) b = uint8_t(rng() % 3 == 0 ? rng() : 0);
        Rows r;
        size_t last = kinds.size();
        for (int k = 0; k < 600; ++k) {
            size_t next = rng() % kinds.size();
            if (next == last) next = (next + 1) % kinds.size();
            last = next;
            r.distinct.insert(r.distinct.end(), kinds[next].begin(), kinds[next].end());
            r.repeats.push_back(1 + uint32_t(rng() % 4));
            for (uint32_t c = 0; c < r.repeats.back(); ++c)
                r.picture.insert(r.picture.end(), kinds[next].begin(), kinds[next].end());
        }
        Bytes stream;
        AppendZlibRows(stream, r.distinct.data(), line, r.repeats.data(), r.repeats.size());
        ASSERT_EQ(Inflated(stream, r.picture.size()), r.picture);
    }
}

TEST(Deflate, OtherDataReadBackByZlib) {
    std::mt19937 rng(27);
    // A PDF's content (numbers and words in lines) long enough for several
    // blocks, and noise.
    Bytes text;
    while (text.size() < 400000) {
        const std::string line = std::to_string(rng() % 1000) + " " + std::to_string(rng() % 100) + " " +
                                 std::to_string(rng() % 10) + " 3 re f\n";
        text.insert(text.end(), line.begin(), line.end());
    }
    Bytes noise(200000);
    for (uint8_t& b : noise) b = uint8_t(rng());
    for (const Bytes* data : {&text, &noise}) {
        Bytes stream;
        AppendZlib(stream, data->data(), data->size());
        ASSERT_EQ(Inflated(stream, data->size()), *data);
    }
    Bytes stream;
    AppendZlib(stream, nullptr, 0);
    EXPECT_EQ(Inflated(stream, 0), Bytes{});
}

// Bytes of 21 values as often as the Fibonacci numbers 1, 2, 3, 5, ...
// 17 711, in random order with no three bytes the same as the three before
// or above: as rows, all of them literals of one block, whose Huffman code
// would be 21 bits deep (each count is above the sum of all the counts
// two below it), more than a code may be, so the writer has to cut it to 15.
TEST(Deflate, CountsTooSkewedForAFreeCode) {
    std::mt19937 rng(15);
    Bytes data;
    uint32_t a = 1, b = 2;
    for (uint8_t value = 0; value < 21; ++value) {
        data.insert(data.end(), a, uint8_t(value * 11));
        const uint32_t c = a + b;
        a = b;
        b = c;
    }
    const size_t line = 239;  // 194 rows
    ASSERT_EQ(data.size() % line, 0u);
    std::shuffle(data.begin(), data.end(), rng);
    auto matches = [&](size_t i, size_t distance) {
        return i >= distance + 2 && data[i] == data[i - distance] && data[i - 1] == data[i - 1 - distance] &&
               data[i - 2] == data[i - 2 - distance];
    };
    for (bool moved = true; moved;) {
        moved = false;
        for (size_t i = 0; i < data.size(); ++i)
            if (matches(i, 1) || matches(i, line)) {
                std::swap(data[i], data[rng() % data.size()]);
                moved = true;
            }
    }
    const std::vector<uint32_t> once(data.size() / line, 1);
    Bytes rows;
    AppendZlibRows(rows, data.data(), line, once.data(), once.size());
    EXPECT_EQ(Inflated(rows, data.size()), data);
    Bytes stream;
    AppendZlib(stream, data.data(), data.size());
    EXPECT_EQ(Inflated(stream, data.size()), data);
}

}  // namespace
}  // namespace kivbcd::label
