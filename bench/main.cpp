// The benchmark binary. Without arguments of its own it times everything in
// one run and ends with one table; with --instructions it makes the calls
// that bench/instructions.sh counts under callgrind; with --widths it times
// the library alone at every widthIndex from 0 to 14.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "cases.h"
#include "render_bench.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define KIVBCD_HAVE_CALLGRIND 1
#endif

namespace {

using bench::Case;
using bench::Work;

// Prints as the console reporter does and keeps the time per iteration of
// every benchmark, the fastest of its repetitions: the load of other work on
// a shared machine only ever slows a repetition down.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const double ns = run.GetAdjustedRealTime() *
                              benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                              benchmark::GetTimeUnitMultiplier(run.time_unit);
            // The name without the repetition settings.
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            const auto [kept, added] = ns_.emplace(name, ns);
            if (!added && ns < kept->second) kept->second = ns;
        }
    }

    // Time per iteration in ns, or a negative value when the benchmark did not run.
    double Ns(const std::string& name) const {
        const auto found = ns_.find(name);
        return found == ns_.end() ? -1.0 : found->second;
    }

private:
    std::map<std::string, double> ns_;
};

std::string Cell(double value, const char* format) {
    if (value < 0) return "-";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

double Ratio(double numerator, double denominator) {
    return numerator > 0 && denominator > 0 ? numerator / denominator : -1.0;
}

// One row per case: at each width the library, zint with its table
// conversion, and their ratio; then the floor and Bcd_CheckData at widthIndex 1.
void PrintTable(const TableReporter& times) {
    std::printf("\n%-16s %5s", "protocol", "code");
    for (const int16_t w : bench::kWidthIndices) {
        char names[3][16];
        std::snprintf(names[0], sizeof names[0], "lib@%d", w);
        std::snprintf(names[1], sizeof names[1], "zint@%d", w);
        std::snprintf(names[2], sizeof names[2], "ratio@%d", w);
        std::printf(" %9s %9s %8s", names[0], names[1], names[2]);
    }
    std::printf(" %10s %10s %13s\n", "floor/lib", "same dots", "CheckData ns");
    for (const Case& c : bench::kCases) {
        std::printf("%-16s %5d", c.name, c.protocol);
        bool same = bench::HasWork(c, Work::kZint, 1);
        for (const int16_t w : bench::kWidthIndices) {
            const double library = times.Ns(bench::BenchmarkName(Work::kLibrary, c, w));
            const double zint = times.Ns(bench::BenchmarkName(Work::kZint, c, w));
            std::printf(" %9s %9s %8s", Cell(library, "%.1f").c_str(), Cell(zint, "%.0f").c_str(),
                        Cell(Ratio(zint, library), "%.1f").c_str());
            same = same && bench::SameRow(c, w);
        }
        const double floor = times.Ns(bench::BenchmarkName(Work::kFloor, c, 1));
        const double library = times.Ns(bench::BenchmarkName(Work::kLibrary, c, 1));
        const double check = times.Ns(bench::BenchmarkName(Work::kCheckData, c, 1));
        const char* sameDots = !bench::HasWork(c, Work::kZint, 1) ? "-" : same ? "yes" : "no";
        std::printf(" %10s %10s %13s\n", Cell(Ratio(floor, library), "%.2f").c_str(), sameDots,
                    Cell(check, "%.1f").c_str());
    }

    // The long-input cases of check_data_bench.cpp: time per byte by size.
    static const char* const kInputs[] = {"BM_CheckDataCode39", "BM_CheckDataCode128",
                                          "BM_CheckDataDoubleBytes932"};
    static const int kSizes[] = {10, 1000, 100000};
    std::printf("\n%-28s %10s %10s %10s %14s\n", "Bcd_CheckData ns/byte", "10 B", "1000 B",
                "100000 B", "100000/1000");
    for (const char* input : kInputs) {
        double perByte[3];
        for (int i = 0; i < 3; ++i) {
            const double ns = times.Ns(std::string(input) + "/" + std::to_string(kSizes[i]));
            perByte[i] = ns < 0 ? -1.0 : ns / kSizes[i];
        }
        std::printf("%-28s %10s %10s %10s %14s\n", input + 3, Cell(perByte[0], "%.3f").c_str(),
                    Cell(perByte[1], "%.3f").c_str(), Cell(perByte[2], "%.3f").c_str(),
                    Cell(perByte[1] > 0 && perByte[2] > 0 ? perByte[2] / perByte[1] : -1, "%.2f")
                        .c_str());
    }
}

// Each work on each case at each width in two batches, `calls` and
// 2 * `calls` calls, each batch collected alone and dumped under
// "<work>|<case>|<widthIndex>|<calls>"; the difference of the two is the cost
// of `calls` calls.
int CountInstructions(int calls) {
#ifdef KIVBCD_HAVE_CALLGRIND
    if (RUNNING_ON_VALGRIND == 0) {
        std::fprintf(stderr, "--instructions runs under valgrind --tool=callgrind; see bench/instructions.sh\n");
        return 1;
    }
    constexpr Work kWorks[] = {Work::kLibrary, Work::kZint, Work::kFloor, Work::kCheckData};
    for (const Case& c : bench::kCases)
        for (const int16_t w : bench::kWidthIndices)
            for (const Work work : kWorks) {
                if (!bench::HasWork(c, work, w)) continue;
                bench::RunCalls(c, work, w, 10);  // first calls: lazy binding, zint's set-up
                for (int batch = calls; batch <= 2 * calls; batch += calls) {
                    CALLGRIND_TOGGLE_COLLECT;
                    bench::RunCalls(c, work, w, batch);
                    CALLGRIND_TOGGLE_COLLECT;
                    const std::string label = std::string(bench::WorkName(work)) + "|" + c.name +
                                              "|" + std::to_string(w) + "|" +
                                              std::to_string(batch);
                    CALLGRIND_DUMP_STATS_AT(label.c_str());
                }
            }
    return 0;
#else
    (void)calls;
    std::fprintf(stderr, "built without valgrind/callgrind.h\n");
    return 1;
#endif
}

// The library at every widthIndex from 0 to 14, and the slowest of them
// against widthIndex 1: the row is 512 bytes whatever the width, so the time
// should hardly move.
int PrintWidths() {
    std::printf("%-16s", "ns by widthIndex");
    for (int w = 0; w <= 14; ++w) std::printf(" %6d", w);
    std::printf(" %9s\n", "max/w1");
    for (const Case& c : bench::kCases) {
        std::printf("%-16s", c.name);
        double slowest = 0;
        double atOne = 0;
        for (int16_t w = 0; w <= 14; ++w) {
            const double ns = bench::LibraryNsAtWidth(c, w);
            if (w == 1) atOne = ns;
            if (ns > slowest) slowest = ns;
            std::printf(" %6s", Cell(ns, "%.0f").c_str());
        }
        std::printf(" %9s\n", Cell(Ratio(slowest, atOne), "%.2f").c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--instructions") == 0)
        return CountInstructions(argc >= 3 ? std::atoi(argv[2]) : 1000);
    if (argc >= 2 && std::strcmp(argv[1], "--widths") == 0) return PrintWidths();

    bench::RegisterRenderBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTable(reporter);
    benchmark::Shutdown();
    return 0;
}
