#pragma once
// The audio output of the media player. VELMORA_AUDIO_SINK names an element to
// use instead (tests set it to fakesink). Otherwise the automatic sink is used,
// which falls back to a silent sink by itself when there is no sound device:
// a machine without sound plays pictures, it does not fail.
#include <gst/gst.h>

namespace player {

// A new, floating element; nullptr only when not even a silent sink exists.
GstElement* MakeAudioSink();

}  // namespace player
