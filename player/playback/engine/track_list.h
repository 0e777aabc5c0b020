#pragma once
// The audio and subtitle tracks playbin found in what it plays, read from its
// n-audio/n-text counts and each stream's tags.
#include <gst/gst.h>

#include "player/playback/engine/playback_report.h"

namespace player {

// The list as the pipeline has it now; empty for no pipeline.
TrackList ReadTrackList(GstElement* playbin);

}  // namespace player
