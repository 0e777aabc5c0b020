#include "platform/base/parallel_jobs.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace vb {

void RunJobs(size_t count, unsigned threads, const std::function<void(size_t)>& job) {
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next.fetch_add(1, std::memory_order_relaxed); i < count;
         i = next.fetch_add(1, std::memory_order_relaxed)) {
      job(i);
    }
  };
  const size_t helpers = count < 2 ? 0 : std::min<size_t>(threads > 0 ? threads - 1 : 0, count - 1);
  std::vector<std::jthread> started;
  started.reserve(helpers);
  for (size_t h = 0; h < helpers; ++h) {
    try {
      started.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones started and this one do the rest
    }
  }
  work();
  // The jthreads join as they go out of scope; their writes are then visible here.
}

unsigned DecodingThreads() {
  static const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  return threads;
}

}  // namespace vb
