/*
 * Picks the first sink that can be created: the element named in the environment, then
 * autoaudiosink, then fakesink. An unset, empty or unknown name simply leads to the next choice.
 */
#include "player/playback/engine/audio_sink.h"

#include <cstdlib>

namespace player {

GstElement* MakeAudioSink() {
  if (const char* name = std::getenv("VELMORA_AUDIO_SINK"); name != nullptr && *name != '\0') {
    if (GstElement* chosen = gst_element_factory_make(name, "audio-sink")) {
      // A silent sink must still keep time, or the pictures would race.
      if (g_object_class_find_property(G_OBJECT_GET_CLASS(chosen), "sync") != nullptr) {
        g_object_set(chosen, "sync", TRUE, nullptr);
      }
      return chosen;
    }
  }
  if (GstElement* automatic = gst_element_factory_make("autoaudiosink", "audio-sink")) {
    return automatic;
  }
  GstElement* silent = gst_element_factory_make("fakesink", "audio-sink");
  // Unless told to sync, fakesink takes buffers as fast as they come.
  if (silent != nullptr) g_object_set(silent, "sync", TRUE, nullptr);
  return silent;
}

}  // namespace player
