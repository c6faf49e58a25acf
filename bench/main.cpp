// The benchmark binary. Without arguments of its own it times everything in
// one run and ends with one table; with --instructions it makes the calls
// that bench/instructions.sh counts under callgrind.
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

std::string Name(Work work, const Case& c) { return std::string(bench::WorkName(work)) + "/" + c.name; }

std::string Cell(double value, const char* format) {
    if (value < 0) return "-";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

void PrintTable(const TableReporter& times) {
    std::printf("\n%-16s %5s %11s %9s %10s %10s %10s %14s\n", "protocol", "code", "library ns",
                "zint ns", "zint/lib", "floor/lib", "same dots", "CheckData ns");
    for (const Case& c : bench::kCases) {
        const double library = times.Ns(Name(Work::kLibrary, c));
        const double zint = times.Ns(Name(Work::kZint, c));
        const double floor = times.Ns(Name(Work::kFloor, c));
        const double check = times.Ns(Name(Work::kCheckData, c));
        const char* same = !bench::HasWork(c, Work::kZint) ? "-" : bench::SameRow(c) ? "yes" : "no";
        std::printf("%-16s %5d %11s %9s %10s %10s %10s %14s\n", c.name, c.protocol,
                    Cell(library, "%.1f").c_str(), Cell(zint, "%.0f").c_str(),
                    Cell(zint > 0 && library > 0 ? zint / library : -1, "%.1f").c_str(),
                    Cell(floor > 0 && library > 0 ? floor / library : -1, "%.2f").c_str(), same,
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

// Each work on each case in two batches, `calls` and 2 * `calls` calls, each
// batch collected alone and dumped under "<work>|<case>|<calls>"; the
// difference of the two is the cost of `calls` calls.
int CountInstructions(int calls) {
#ifdef KIVBCD_HAVE_CALLGRIND
    if (RUNNING_ON_VALGRIND == 0) {
        std::fprintf(stderr, "--instructions runs under valgrind --tool=callgrind; see bench/instructions.sh\n");
        return 1;
    }
    constexpr Work kWorks[] = {Work::kLibrary, Work::kZint, Work::kFloor, Work::kCheckData};
    for (const Case& c : bench::kCases)
        for (const Work work : kWorks) {
            if (!bench::HasWork(c, work)) continue;
            bench::RunCalls(c, work, 10);  // first calls: lazy binding, zint's set-up
            for (int batch = calls; batch <= 2 * calls; batch += calls) {
                CALLGRIND_TOGGLE_COLLECT;
                bench::RunCalls(c, work, batch);
                CALLGRIND_TOGGLE_COLLECT;
                const std::string label =
                    std::string(bench::WorkName(work)) + "|" + c.name + "|" + std::to_string(batch);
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

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--instructions") == 0)
        return CountInstructions(argc >= 3 ? std::atoi(argv[2]) : 1000);

    bench::RegisterRenderBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTable(reporter);
    benchmark::Shutdown();
    return 0;
}
