// The timed work of the benchmark, one call at a time, shared by the timed
// runs and by the instruction counts.
#pragma once

#include <string>
#include <vector>

#include "cases.h"
#include "kivbcd.h"
#include "peers.h"

namespace bench {

enum class Work { kLibrary, kZint, kFloor, kCheckData };

const char* WorkName(Work work);

// Whether the work exists for the case at the width: zint only for the base
// protocols it has, the floor only for EAN-13 at widthIndex 1, Bcd_CheckData
// only for base protocols at widthIndex 1 (it has no width).
bool HasWork(const Case& c, Work work, int16_t widthIndex);

// "<work>/<case>/<widthIndex>", the name of a timed benchmark.
std::string BenchmarkName(Work work, const Case& c, int16_t widthIndex);

// Timed benchmarks for every case, width and work.
void RegisterRenderBenchmarks();

// `calls` calls of one work on one case; the instruction counts run these.
void RunCalls(const Case& c, Work work, int16_t widthIndex, int calls);

// Whether zint's dot row is the library's row, dot for dot (symbolWidth
// aside: the library counts the light modules that end some symbols).
bool SameRow(const Case& c, int16_t widthIndex);

// The library alone at every widthIndex from 0 to 14: nanoseconds per call,
// the fastest of 7 batches of 20 000 calls; negative where the record is
// refused (the symbol does not fit the row).
double LibraryNsAtWidth(const Case& c, int16_t widthIndex);

}  // namespace bench
