#include "render_bench.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>

namespace bench {

namespace {

struct CheckDataCall {
    explicit CheckDataCall(const Case& c) : protocol(c.protocol), input(c.data), output(input.size() + 1) {}
    int operator()() {
        output[0] = '\0';  // the output is appended to
        return Bcd_CheckData(protocol, input.c_str(), output.data(), 1, 0);
    }
    int32_t protocol;
    std::string input;
    std::vector<char> output;
};

void Time(benchmark::State& state, const Case& c, Work work, int16_t widthIndex) {
    BcdBarcode record = MakeRecord(c, widthIndex);
    switch (work) {
        case Work::kLibrary:
            if (Bcd_GetBarcode(&record) != 1) state.SkipWithError("refused");
            for (auto _ : state) {
                benchmark::DoNotOptimize(Bcd_GetBarcode(&record));
                benchmark::ClobberMemory();
            }
            break;
        case Work::kZint: {
            ZintRenderer zint(c.zint, ZintDotsPerModule(c, widthIndex));
            if (!zint.Render(record)) state.SkipWithError("zint refused");
            for (auto _ : state) {
                benchmark::DoNotOptimize(zint.Render(record));
                benchmark::ClobberMemory();
            }
            break;
        }
        case Work::kFloor:
            for (auto _ : state) {
                RenderEan13Floor(record);
                benchmark::ClobberMemory();
            }
            break;
        case Work::kCheckData: {
            CheckDataCall check(c);
            for (auto _ : state) {
                benchmark::DoNotOptimize(check());
                benchmark::ClobberMemory();
            }
            break;
        }
    }
}

constexpr Work kWorks[] = {Work::kLibrary, Work::kZint, Work::kFloor, Work::kCheckData};

}  // namespace

const char* WorkName(Work work) {
    switch (work) {
        case Work::kLibrary: return "Render";
        case Work::kZint: return "Zint";
        case Work::kFloor: return "Floor";
        case Work::kCheckData: return "CheckText";
    }
    return "";
}

bool HasWork(const Case& c, Work work, int16_t widthIndex) {
    switch (work) {
        case Work::kLibrary: return true;
        case Work::kZint: return c.zint.symbology != 0;
        case Work::kFloor: return c.protocol == BCD_EAN13 && widthIndex == 1;
        case Work::kCheckData: return !c.companion() && widthIndex == 1;
    }
    return false;
}

std::string BenchmarkName(Work work, const Case& c, int16_t widthIndex) {
    return std::string(WorkName(work)) + "/" + c.name + "/" + std::to_string(widthIndex);
}

// Case by case, the library, zint and the floor one after the other, so that
// the ratios of a case compare times taken seconds apart (the load of a
// shared machine drifts over the minutes of a run); five short repetitions
// each, of which the table takes the fastest.
void RegisterRenderBenchmarks() {
    for (const Case& c : kCases)
        for (const int16_t widthIndex : kWidthIndices)
            for (const Work work : kWorks) {
                if (!HasWork(c, work, widthIndex)) continue;
                benchmark::RegisterBenchmark(BenchmarkName(work, c, widthIndex).c_str(), Time, c,
                                             work, widthIndex)
                    ->Unit(benchmark::kNanosecond)
                    ->MinTime(0.1)
                    ->Repetitions(5);
            }
}

// Kept out of line, so that the instruction counts see the loops as they are.
__attribute__((noinline)) void RunCalls(const Case& c, Work work, int16_t widthIndex, int calls) {
    static BcdBarcode record;
    record = MakeRecord(c, widthIndex);
    switch (work) {
        case Work::kLibrary:
            for (int i = 0; i < calls; ++i) benchmark::DoNotOptimize(Bcd_GetBarcode(&record));
            break;
        case Work::kZint: {
            static std::unique_ptr<ZintRenderer> zint;
            zint = std::make_unique<ZintRenderer>(c.zint, ZintDotsPerModule(c, widthIndex));
            for (int i = 0; i < calls; ++i) benchmark::DoNotOptimize(zint->Render(record));
            break;
        }
        case Work::kFloor:
            for (int i = 0; i < calls; ++i) {
                RenderEan13Floor(record);
                benchmark::ClobberMemory();
            }
            break;
        case Work::kCheckData: {
            CheckDataCall check(c);
            for (int i = 0; i < calls; ++i) benchmark::DoNotOptimize(check());
            break;
        }
    }
}

bool SameRow(const Case& c, int16_t widthIndex) {
    if (!HasWork(c, Work::kZint, widthIndex)) return false;
    BcdBarcode library = MakeRecord(c, widthIndex);
    BcdBarcode peer = MakeRecord(c, widthIndex);
    ZintRenderer zint(c.zint, ZintDotsPerModule(c, widthIndex));
    return Bcd_GetBarcode(&library) == 1 && zint.Render(peer) &&
           std::memcmp(library.image, peer.image, sizeof library.image) == 0;
}

double LibraryNsAtWidth(const Case& c, int16_t widthIndex) {
    BcdBarcode record = MakeRecord(c, widthIndex);
    if (Bcd_GetBarcode(&record) != 1) return -1.0;
    constexpr int kCalls = 20000;
    double best = 1e30;
    for (int batch = 0; batch < 7; ++batch) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCalls; ++i) {
            benchmark::DoNotOptimize(Bcd_GetBarcode(&record));
            benchmark::ClobberMemory();
        }
        const std::chrono::duration<double, std::nano> took =
            std::chrono::steady_clock::now() - start;
        if (took.count() / kCalls < best) best = took.count() / kCalls;
    }
    return best;
}

}  // namespace bench
