#pragma once
// Gives memory that will not be read again back to the system before its
// owner frees it: the whole pages inside a block of private memory (heap or
// mapped) stop counting as resident, and read as zero if they are touched again.
#include <cstddef>
#include <cstdint>

namespace vb {

// Releases the whole pages inside [begin, begin + count); the partial pages at
// either end are left alone. Returns the bytes released.
size_t ReleaseWholePages(uint8_t* begin, size_t count);

}  // namespace vb
