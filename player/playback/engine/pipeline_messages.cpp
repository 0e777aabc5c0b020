/*
 * Turns GStreamer's bus messages into plain values with strings of their own, which stay valid
 * after the message is released.
 */
#include "player/playback/engine/pipeline_messages.h"

#include <gst/pbutils/pbutils.h>

namespace player {

namespace {
// The domains are quarks looked up at run time, so they cannot be switch cases. The error must not
// be null.
ErrorDomain DomainOf(const GError* error) {
  if (error->domain == GST_CORE_ERROR) return ErrorDomain::kCore;
  if (error->domain == GST_LIBRARY_ERROR) return ErrorDomain::kLibrary;
  if (error->domain == GST_RESOURCE_ERROR) return ErrorDomain::kResource;
  if (error->domain == GST_STREAM_ERROR) return ErrorDomain::kStream;
  return ErrorDomain::kOther;
}
}  // namespace

// Takes error messages only, as the GStreamer parse calls require.
PipelineError ReadPipelineError(GstMessage* message) {
  GError* error = nullptr;
  gst_message_parse_error(message, &error, nullptr);
  PipelineError failure;
  if (error != nullptr) {
    failure.domain = DomainOf(error);
    failure.code = error->code;
    failure.text = error->message != nullptr ? error->message : "";
  }
  g_clear_error(&error);
  // The details belong to the message and are not freed here, unlike the error above, which is our
  // copy.
  const GstStructure* details = nullptr;
  gst_message_parse_error_details(message, &details);
  guint status = 0;
  // Without this field, or with another type in it, httpStatus keeps its default.
  if (details != nullptr && gst_structure_get_uint(details, "http-status-code", &status)) {
    failure.httpStatus = static_cast<int>(status);
  }
  return failure;
}

std::optional<std::string> MissingPluginOf(GstMessage* message) {
  if (!gst_is_missing_plugin_message(message)) return std::nullopt;
  gchar* description = gst_missing_plugin_message_get_description(message);
  if (description == nullptr) return std::nullopt;
  std::string out = description;
  // The description is allocated for the caller, so it is freed once copied.
  g_free(description);
  return out;
}

}  // namespace player
