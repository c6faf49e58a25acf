// The input filter on long pastes: the walk is linear in the input.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "check/check.h"
#include "check/lead_byte.h"
#include "kivbcd.h"

namespace {

// Code 39 text with lower-case letters to upper-case and one refused
// character in every 40.
std::string Code39Text(size_t length) {
    const std::string pattern = "abc-123 XYZ/789.$%+DEF456ghi0jkl#MNO1234";
    std::string text;
    text.reserve(length);
    while (text.size() < length) text += pattern[text.size() % pattern.size()];
    return text;
}

// Digits with a double-byte character of code page 932 in every 10 bytes.
std::string DigitsWithDoubleBytes(size_t length) {
    const std::string pattern = "12345\x82\xA0" "678";
    std::string text;
    text.reserve(length);
    while (text.size() < length) text += pattern[text.size() % pattern.size()];
    return text;
}

void RunCheck(benchmark::State& state, int32_t protocol, const std::string& input,
              const kivbcd::LeadByteSet* leadBytes) {
    std::vector<char> output(input.size() + 1);
    for (auto _ : state) {
        output[0] = '\0';
        const int result =
            leadBytes == nullptr
                ? Bcd_CheckData(protocol, input.c_str(), output.data(), 1, 0)
                : (kivbcd::CheckData(protocol, input.c_str(), output.data(), 1, 0, *leadBytes) ? 1 : 0);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(input.size()));
    state.SetComplexityN(static_cast<int64_t>(input.size()));
}

void BM_CheckDataCode39(benchmark::State& state) {
    RunCheck(state, BCD_CODE39, Code39Text(static_cast<size_t>(state.range(0))), nullptr);
}
BENCHMARK(BM_CheckDataCode39)->Arg(10)->Arg(1000)->Arg(100000)->Complexity(benchmark::oN);

void BM_CheckDataCode128(benchmark::State& state) {
    RunCheck(state, BCD_CODE128, Code39Text(static_cast<size_t>(state.range(0))), nullptr);
}
BENCHMARK(BM_CheckDataCode128)->Arg(10)->Arg(1000)->Arg(100000)->Complexity(benchmark::oN);

void BM_CheckDataDoubleBytes932(benchmark::State& state) {
    static const kivbcd::LeadByteSet shiftJis = kivbcd::LeadByteSet::OfCodePage(932);
    RunCheck(state, BCD_EAN13, DigitsWithDoubleBytes(static_cast<size_t>(state.range(0))),
             &shiftJis);
}
BENCHMARK(BM_CheckDataDoubleBytes932)->Arg(10)->Arg(1000)->Arg(100000)->Complexity(benchmark::oN);

}  // namespace
