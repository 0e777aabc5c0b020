/*
 * Puts a probe on each watched sink pad, all adding to one atomic counter, and keeps pad and probe
 * id together for removal.
 */
#include "player/playback/engine/output_watch.h"

namespace player {

OutputWatch::~OutputWatch() {
  // The probes hold the address of count_, so they must go before it does.
  for (const auto& [pad, id] : probes_) {
    gst_pad_remove_probe(pad, id);
    gst_object_unref(pad);
  }
}

void OutputWatch::Watch(GstElement* sink) {
  if (sink == nullptr) return;
  GstPad* pad = gst_element_get_static_pad(sink, "sink");
  if (pad == nullptr) return;
  // A buffer list adds one, however many buffers it holds.
  const gulong id = gst_pad_add_probe(
      pad, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
      &OutputWatch::OnData, &count_, nullptr);
  probes_.emplace_back(pad, id);
}

GstPadProbeReturn OutputWatch::OnData(GstPad*, GstPadProbeInfo*, gpointer count) {
  static_cast<std::atomic<uint64_t>*>(count)->fetch_add(1, std::memory_order_relaxed);
  return GST_PAD_PROBE_OK;
}

}  // namespace player
