/*
 * Converts and sorts address texts with GStreamer's own URI checks and its registry of elements.
 */
#include "player/playback/engine/playback_address.h"

#include <gst/gst.h>

namespace player {

std::string ToPlaybackUri(const std::string& text) {
  if (text.empty() || gst_uri_is_valid(text.c_str())) return text;
  if (g_path_is_absolute(text.c_str())) {
    gchar* uri = gst_filename_to_uri(text.c_str(), nullptr);
    if (uri != nullptr) {
      std::string out = uri;
      g_free(uri);
      return out;
    }
  }
  return text;  // playbin reports it as no address it can play
}

bool CanOpen(const std::string& uri) {
  if (uri.empty() || !gst_uri_is_valid(uri.c_str())) return false;
  gchar* protocol = gst_uri_get_protocol(uri.c_str());
  // A well-formed URI is not enough: an installed element must offer its protocol as a source.
  const bool known = protocol != nullptr && gst_uri_protocol_is_supported(GST_URI_SRC, protocol);
  g_free(protocol);
  return known;
}

bool IsNetworkAddress(const std::string& uri) {
  return !uri.empty() && !g_str_has_prefix(uri.c_str(), "file:");
}

}  // namespace player
