#include "render_bench.h"

#include <benchmark/benchmark.h>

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

void Time(benchmark::State& state, const Case& c, Work work) {
    BcdBarcode record = MakeRecord(c);
    switch (work) {
        case Work::kLibrary:
            if (Bcd_GetBarcode(&record) != 1) state.SkipWithError("refused");
            for (auto _ : state) {
                benchmark::DoNotOptimize(Bcd_GetBarcode(&record));
                benchmark::ClobberMemory();
            }
            break;
        case Work::kZint: {
            ZintRenderer zint(c.zint);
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

bool HasWork(const Case& c, Work work) {
    switch (work) {
        case Work::kLibrary: return true;
        case Work::kZint: return c.zint.symbology != 0;
        case Work::kFloor: return c.protocol == BCD_EAN13;
        case Work::kCheckData: return !c.companion();
    }
    return false;
}

// Case by case, the library, zint and the floor one after the other, so that
// the ratios of a case compare times taken seconds apart (the load of a
// shared machine drifts over the minutes of a run); five short repetitions
// each, of which the table takes the fastest.
void RegisterRenderBenchmarks() {
    for (const Case& c : kCases)
        for (const Work work : kWorks) {
            if (!HasWork(c, work)) continue;
            const std::string name = std::string(WorkName(work)) + "/" + c.name;
            benchmark::RegisterBenchmark(name.c_str(), Time, c, work)
                ->Unit(benchmark::kNanosecond)
                ->MinTime(0.1)
                ->Repetitions(5);
        }
}

// Kept out of line, so that the instruction counts see the loops as they are.
__attribute__((noinline)) void RunCalls(const Case& c, Work work, int calls) {
    static BcdBarcode record;
    record = MakeRecord(c);
    switch (work) {
        case Work::kLibrary:
            for (int i = 0; i < calls; ++i) benchmark::DoNotOptimize(Bcd_GetBarcode(&record));
            break;
        case Work::kZint: {
            static std::unique_ptr<ZintRenderer> zint;
            zint = std::make_unique<ZintRenderer>(c.zint);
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

bool SameRow(const Case& c) {
    if (!HasWork(c, Work::kZint)) return false;
    BcdBarcode library = MakeRecord(c);
    BcdBarcode peer = MakeRecord(c);
    ZintRenderer zint(c.zint);
    return Bcd_GetBarcode(&library) == 1 && zint.Render(peer) &&
           std::memcmp(library.image, peer.image, sizeof library.image) == 0;
}

}  // namespace bench
