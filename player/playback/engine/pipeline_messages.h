#pragma once
// What the pipeline's bus messages say, as plain values.
#include <gst/gst.h>

#include <optional>
#include <string>

#include "player/playback/engine/playback_problem.h"

namespace player {

// An error message's domain, code, text and the server's HTTP status, if any.
PipelineError ReadPipelineError(GstMessage* error);
// The description of the plug-in a missing-plug-in message names ("H.265
// decoder"); nothing for any other message.
std::optional<std::string> MissingPluginOf(GstMessage* message);

}  // namespace player
