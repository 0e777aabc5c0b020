#pragma once
// Counts what reaches the pipeline's outputs (its video and audio sinks), from
// the streaming threads, so that the main context can tell a channel that
// still delivers from one that went silent with its connection still open.
#include <gst/gst.h>

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace player {

class OutputWatch {
 public:
  OutputWatch() = default;
  ~OutputWatch();  // removes its probes
  OutputWatch(const OutputWatch&) = delete;
  OutputWatch& operator=(const OutputWatch&) = delete;

  // Counts the buffers that enter the element's sink pad (a bin's ghost pad
  // too); an element without one is not watched.
  void Watch(GstElement* sink);
  // Buffers seen so far, on all watched sinks.
  uint64_t Count() const { return count_.load(std::memory_order_relaxed); }

 private:
  static GstPadProbeReturn OnData(GstPad*, GstPadProbeInfo*, gpointer count);

  std::atomic<uint64_t> count_{0};
  std::vector<std::pair<GstPad*, gulong>> probes_;
};

}  // namespace player
