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

// Whether the work exists for the case: zint only for the base protocols it
// has, the floor only for EAN-13, Bcd_CheckData only for base protocols.
bool HasWork(const Case& c, Work work);

// Timed benchmarks "<work>/<case>" for every case and work.
void RegisterRenderBenchmarks();

// `calls` calls of one work on one case; the instruction counts run these.
void RunCalls(const Case& c, Work work, int calls);

// Whether zint's dot row is the library's row, dot for dot (symbolWidth
// aside: the library counts the light modules that end some symbols).
bool SameRow(const Case& c);

}  // namespace bench
