#pragma once
// Runs a piece of work in a forked child and reports how far the child's peak
// resident memory (VmHWM) rose above what it was just before the work, so a
// hostile input's allocations are measured apart from the test process's own.
#include <cstdint>
#include <functional>
#include <string>

// Defined where the address sanitizer's allocator runs: it keeps freed blocks
// resident and adds memory of its own, so resident sizes are not the code's.
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_ASAN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_ASAN_ALLOCATOR 1
#endif
#endif

namespace hardening {

struct ChildOutcome {
  bool exited = false;      // ended normally (not by a signal)
  int exitCode = -1;        // the work's result when it exited
  int64_t peakRiseKb = -1;  // VmHWM after the work minus VmHWM before it
  std::string error;        // why nothing could be measured
};

// Peak resident memory of the calling process in kB, -1 when unknown.
int64_t PeakResidentKb();

// Forks; the child runs work() (its result is the exit code, 0..255) and
// reports its peak rise through a pipe. Waits at most timeoutMs.
ChildOutcome RunMeasuredInChild(const std::function<int()>& work, int timeoutMs = 60000);

}  // namespace hardening
