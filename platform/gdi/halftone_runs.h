#pragma once
// Writing a destination row whose columns come in runs of equal values (an
// enlargement repeats each source pixel over several columns, so the
// stretches compute each run once).
#include <cstdint>
#include <vector>

#include "platform/gdi/pixel_convert.h"

namespace gdi {

// Run r holds values[r] for columns [ends[r - 1], ends[r]) counted from x0
// (ends[-1] being 0), combined into the row with rop as WriteRow does.
// scratch is working space that the caller keeps between rows.
void WriteRuns(int bitCount, uint8_t* row, int x0, const uint32_t* values, const int32_t* ends,
               int runs, Rop rop, std::vector<uint32_t>& scratch);

}  // namespace gdi
