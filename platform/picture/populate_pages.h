#pragma once
// Has the system supply, in one call, the pages of memory that is about to be
// written: a fresh mapping otherwise takes one page fault per page on first
// touch, and a fault costs more than decoding the page's pixels.
#include <cstddef>
#include <cstdint>

namespace picture {

// The pages that hold [begin, begin + count), made present and writable as if
// each had been written, their contents unchanged. Only worth it, and only
// done, for a block of several pages; where the system cannot, the pages fault
// in as they are written, as without the call.
void PopulateForWriting(uint8_t* begin, size_t count);

}  // namespace picture
