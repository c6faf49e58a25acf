// The PNG writer's deflate against the general ones on the same rows, in
// one run: a label's PNG rows (filter byte 0 and the row, light as 1)
// compressed by the label library's row deflate (AppendZlibRows, given
// each distinct row once with how often it stands, as the PNG writer gives
// them), by libdeflate at its fastest, default and smallest levels and by
// zlib at levels 1 and 6 (these take the rows whole). Each contender runs
// a batch in turn, round after round, and the table keeps its fastest
// batch and the size of its zlib stream.
//
//   build/release/bench/kivbcd_deflate_bench [rounds]
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "kivbcd/label.h"
#include "write/deflate.h"

namespace {

namespace label = kivbcd::label;

struct Job {
    const char* name;
    const char* symbology;
    const char* data;
};

const Job kJobs[] = {
    {"EAN-13 400638133393", "ean13", "400638133393"},
    {"Code 128 AB-1234-cdEF-5678-gh", "code128", "AB-1234-cdEF-5678-gh"},
    {"ITF 12345678901234", "itf", "12345678901234"},
};

volatile size_t sink;

double Batch(const std::function<size_t()>& work, int calls) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) sink = work();
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    return took.count() / calls;
}

struct Contender {
    const char* name;
    std::function<size_t()> work;  // the stream's size
    int calls = 0;
    double best = 1e30;
    size_t size = 0;
};

void Race(std::vector<Contender>& contenders, int rounds) {
    for (Contender& c : contenders) {
        c.size = c.work();
        const double once = Batch(c.work, 20);
        c.calls = std::max(1, static_cast<int>(20000.0 / std::max(once, 0.01)));
    }
    for (int r = 0; r < rounds; ++r)
        for (Contender& c : contenders) c.best = std::min(c.best, Batch(c.work, c.calls));
}

// The PNG's rows of a label drawn at the defaults, whole and as distinct
// rows with their repeats.
struct Rows {
    size_t line = 0;
    std::vector<uint8_t> whole;
    std::vector<uint8_t> distinct;
    std::vector<uint32_t> repeats;
};

Rows RowsOf(const Job& job) {
    const auto made = label::Render(job.symbology, job.data, label::Options{});
    if (!made) {
        std::fprintf(stderr, "Render failed on %s\n", job.name);
        std::exit(1);
    }
    const label::Bitmap& b = made.value().bitmap;
    Rows rows;
    rows.line = b.stride + 1;
    for (int y = 0; y < b.height; ++y) {
        const size_t at = rows.whole.size();
        rows.whole.push_back(0);
        for (size_t x = 0; x < b.stride; ++x)
            rows.whole.push_back(static_cast<uint8_t>(~b.bits[static_cast<size_t>(y) * b.stride + x]));
        if (y > 0 && std::memcmp(&rows.whole[at], &rows.whole[at - rows.line], rows.line) == 0) {
            ++rows.repeats.back();
            continue;
        }
        rows.distinct.insert(rows.distinct.end(), rows.whole.begin() + static_cast<ptrdiff_t>(at),
                             rows.whole.end());
        rows.repeats.push_back(1);
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc >= 2 ? std::atoi(argv[1]) : 15;
    const int levels[] = {1, 6, 12};
    libdeflate_compressor* compressors[3];
    for (int i = 0; i < 3; ++i) compressors[i] = libdeflate_alloc_compressor(levels[i]);
    z_stream streams[2] = {};
    for (int i = 0; i < 2; ++i)
        if (deflateInit(&streams[i], i == 0 ? 1 : 6) != Z_OK) return 1;
    std::printf("%-30s %7s | %-17s %-17s %-17s %-17s %-17s %-17s\n", "us a label / bytes", "rows",
                "kivbcd", "libdeflate 1", "libdeflate 6", "libdeflate 12", "zlib 1", "zlib 6");
    for (const Job& job : kJobs) {
        Rows rows = RowsOf(job);
        label::Bytes ours;
        std::vector<uint8_t> theirs(compressBound(static_cast<uLong>(rows.whole.size())));
        std::vector<Contender> contenders = {{"kivbcd", [&] {
                                                  ours.clear();
                                                  label::AppendZlibRows(ours, rows.distinct.data(), rows.line,
                                                                        rows.repeats.data(), rows.repeats.size());
                                                  return ours.size();
                                              }}};
        for (libdeflate_compressor* c : compressors)
            contenders.push_back({"libdeflate", [&rows, &theirs, c] {
                                      return libdeflate_zlib_compress(c, rows.whole.data(), rows.whole.size(),
                                                                      theirs.data(), theirs.size());
                                  }});
        for (z_stream& z : streams)
            contenders.push_back({"zlib", [&rows, &theirs, &z] {
                                      // A stream made once and reset, zlib's fastest way to
                                      // compress one buffer after another (compress2 sets up
                                      // its 256 KB of state each call).
                                      deflateReset(&z);
                                      z.next_in = rows.whole.data();
                                      z.avail_in = static_cast<uInt>(rows.whole.size());
                                      z.next_out = theirs.data();
                                      z.avail_out = static_cast<uInt>(theirs.size());
                                      if (deflate(&z, Z_FINISH) != Z_STREAM_END) std::exit(1);
                                      return static_cast<size_t>(z.total_out);
                                  }});
        Race(contenders, rounds);
        std::printf("%-30s %7zu |", job.name, rows.whole.size());
        for (const Contender& c : contenders) std::printf(" %8.2f %6zu  ", c.best, c.size);
        std::printf("\n");
    }
    for (libdeflate_compressor* c : compressors) libdeflate_free_compressor(c);
    for (z_stream& z : streams) deflateEnd(&z);
    return 0;
}
