// The label layer against zint's library on the same jobs, in one run: a
// label with its human-readable text as a raster (Render against
// ZBarcode_Encode_and_Buffer) and as PNG bytes (Render and Write against
// ZBarcode_Encode_and_Print to a file in /dev/shm, zint 2.11 having no PNG
// in memory). Each contender of a job runs a batch in turn, round after
// round, and the table keeps each one's fastest batch: the load of a shared
// machine then falls on both alike.
//
//   build/release/bench/kivbcd_label_bench [rounds]
//
// The kivbcd columns come twice: through the API that returns a new Label
// and new bytes, and through the one that reuses the caller's (RenderInto,
// WriteInto), as the service and batch call it.
#include <zint.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kivbcd/label.h"

namespace {

namespace label = kivbcd::label;

struct Job {
    const char* name;
    const char* symbology;  // kivbcd's
    int zint;               // BARCODE_*
    const char* data;
};

const Job kJobs[] = {
    {"EAN-13 400638133393", "ean13", BARCODE_EANX, "400638133393"},
    {"Code 128 AB-1234-cdEF-5678-gh", "code128", BARCODE_CODE128, "AB-1234-cdEF-5678-gh"},
    {"ITF 12345678901234", "itf", BARCODE_C25INTER, "12345678901234"},
};

volatile size_t sink;

// Microseconds a call, over a batch of `calls`.
double Batch(const std::function<void()>& work, int calls) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) work();
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    return took.count() / calls;
}

struct Contender {
    const char* name;
    std::function<void()> work;
    int calls = 0;
    double best = 1e30;
};

// Every contender's batch in turn, `rounds` times; each batch about 20 ms.
void Race(std::vector<Contender>& contenders, int rounds) {
    for (Contender& c : contenders) {
        Batch(c.work, 10);
        const double once = Batch(c.work, 50);
        c.calls = std::max(1, static_cast<int>(20000.0 / std::max(once, 0.01)));
    }
    for (int r = 0; r < rounds; ++r)
        for (Contender& c : contenders) c.best = std::min(c.best, Batch(c.work, c.calls));
}

zint_symbol* ZintFor(const Job& job) {
    zint_symbol* s = ZBarcode_Create();
    s->symbology = job.zint;
    return s;
}

void Fail(const char* what, const Job& job) {
    std::fprintf(stderr, "%s failed on %s\n", what, job.name);
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc >= 2 ? std::atoi(argv[1]) : 15;
    std::printf("%-30s %9s %9s %9s %7s %7s | %9s %9s %9s %7s %7s %6s %6s\n", "us a label",
                "Render", "Into", "zint", "ratio", "Into", "PNG", "Into", "zint", "ratio",
                "Into", "bytes", "zint");
    for (const Job& job : kJobs) {
        const label::Options options;
        label::Label reused;
        label::Bytes reusedBytes;
        if (!label::Render(job.symbology, job.data, options)) Fail("Render", job);
        zint_symbol* raster = ZintFor(job);
        zint_symbol* file = ZintFor(job);
        std::strcpy(file->outfile, "/dev/shm/kivbcd_label_bench.png");
        size_t ours = 0;
        std::vector<Contender> contenders = {
            {"Render",
             [&] { sink = label::Render(job.symbology, job.data, options).value().bitmap.bits.size(); }},
            {"RenderInto",
             [&] {
                 if (label::RenderInto(reused, job.symbology, job.data, options)) Fail("RenderInto", job);
                 sink = reused.bitmap.bits.size();
             }},
            {"zint buffer",
             [&] {
                 ZBarcode_Clear(raster);
                 if (ZBarcode_Encode_and_Buffer(raster, reinterpret_cast<const unsigned char*>(job.data),
                                                static_cast<int>(std::strlen(job.data)), 0) >= ZINT_ERROR)
                     Fail("zint", job);
                 sink = static_cast<size_t>(raster->bitmap_width);
             }},
            {"Render+Write",
             [&] {
                 const label::Label l = label::Render(job.symbology, job.data, options).value();
                 ours = label::Write(l, label::Format::kPng).value().size();
                 sink = ours;
             }},
            {"Into PNG",
             [&] {
                 if (label::RenderInto(reused, job.symbology, job.data, options)) Fail("RenderInto", job);
                 if (label::WriteInto(reusedBytes, reused, label::Format::kPng)) Fail("WriteInto", job);
                 sink = reusedBytes.size();
             }},
            {"zint print",
             [&] {
                 ZBarcode_Clear(file);
                 if (ZBarcode_Encode_and_Print(file, reinterpret_cast<const unsigned char*>(job.data),
                                               static_cast<int>(std::strlen(job.data)), 0) >= ZINT_ERROR)
                     Fail("zint", job);
             }},
        };
        Race(contenders, rounds);
        FILE* f = std::fopen(file->outfile, "rb");
        long theirs = 0;
        if (f != nullptr) {
            std::fseek(f, 0, SEEK_END);
            theirs = std::ftell(f);
            std::fclose(f);
        }
        const auto us = [&](int i) { return contenders[static_cast<size_t>(i)].best; };
        std::printf("%-30s %9.2f %9.2f %9.2f %7.1f %7.1f | %9.2f %9.2f %9.2f %7.1f %7.1f %6zu %6ld\n",
                    job.name, us(0), us(1), us(2), us(2) / us(0), us(2) / us(1), us(3), us(4), us(5),
                    us(5) / us(3), us(5) / us(4), ours, theirs);
        ZBarcode_Delete(raster);
        ZBarcode_Delete(file);
    }
    std::remove("/dev/shm/kivbcd_label_bench.png");
    return 0;
}
