#pragma once
// The audio and subtitle tracks playbin found in what it plays, read from its
// n-audio/n-text counts and each stream's tags.
#include <gst/gst.h>

#include <string>

#include "player/playback/engine/playback_report.h"

namespace player {

// The list as the pipeline has it now; empty for no pipeline.
TrackList ReadTrackList(GstElement* playbin);

// A track for people: its language's name and its title ("English, Main"),
// whichever the stream gives, else "Track N" (counted from 1).
std::string TrackLabel(const Track& track);

}  // namespace player
