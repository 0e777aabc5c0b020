#pragma once
// Frames 2 and up are decoded in batches, the frames of a batch at once on a
// few threads when the batch holds enough pixels to be worth the threads'
// start. Each frame decodes into its own area of the strip from its own
// pieces, so the strip ends up byte for byte as a build one frame at a time
// leaves it.
#include <cstdint>

namespace anigif {

// From how many pixels on a batch is shared among threads (65536 unless set);
// returns the value it replaces. Tests set 0 so that small GIFs take the
// threaded road too, and a very large value to keep to one thread.
int64_t SetParallelDecodeFromPixels(int64_t pixels);
int64_t ParallelDecodeFromPixels();

}  // namespace anigif
