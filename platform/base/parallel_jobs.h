#pragma once
// Independent jobs run on a few threads at once: the calling thread and up to
// `threads` - 1 helpers each take the next job not yet taken until none is
// left. Jobs are taken in index order, so a caller that puts its longest jobs
// first keeps the last one to finish short.
#include <cstddef>
#include <functional>

namespace vb {

// Runs job(0) .. job(count - 1), each exactly once, and returns when all have
// run and every helper has ended. A job must not throw: it keeps what went
// wrong in its own result. A helper that the system cannot start leaves its
// share to the others, down to the calling thread alone.
void RunJobs(size_t count, unsigned threads, const std::function<void(size_t)>& job);

// The threads worth using for decoding work: the processors there are, at
// most four (beyond that the memory, not the processors, sets the pace).
unsigned DecodingThreads();

}  // namespace vb
