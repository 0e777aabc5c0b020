/*
 * Reads playbin's audio and subtitle streams into plain values and words a label for each.
 * ReadTrackList asks for the counts, then ReadTracks fetches every stream's tags and TagText
 * copies the strings out, so the result holds no GStreamer objects. TrackLabel works on such a
 * copy alone and needs no pipeline.
 */
#include "player/playback/engine/track_list.h"

#include <gst/tag/tag.h>

namespace player {

namespace {
// The tag list hands out a newly allocated string, freed here once copied. A null list or an
// absent tag gives an empty string.
std::string TagText(const GstTagList* tags, const char* tag) {
  gchar* text = nullptr;
  if (tags == nullptr || !gst_tag_list_get_string(tags, tag, &text)) return {};
  std::string out = text != nullptr ? text : "";
  g_free(text);
  return out;
}

// The index stored in a track is playbin's own stream number, so it can be compared with
// current-audio and current-text. The signal may leave tags null; the track is still listed, with
// empty texts, and a list it does return is a reference to be dropped here.
std::vector<Track> ReadTracks(GstElement* playbin, const char* count, const char* tagsSignal,
                              const char* codecTag) {
  gint n = 0;
  g_object_get(playbin, count, &n, nullptr);
  std::vector<Track> tracks;
  for (gint i = 0; i < n; ++i) {
    GstTagList* tags = nullptr;
    g_signal_emit_by_name(playbin, tagsSignal, i, &tags);
    tracks.push_back(Track{i, TagText(tags, GST_TAG_LANGUAGE_CODE), TagText(tags, GST_TAG_TITLE),
                           TagText(tags, codecTag)});
    if (tags != nullptr) gst_tag_list_unref(tags);
  }
  return tracks;
}
}  // namespace

TrackList ReadTrackList(GstElement* playbin) {
  TrackList list;
  if (playbin == nullptr) return list;
  list.audio = ReadTracks(playbin, "n-audio", "get-audio-tags", GST_TAG_AUDIO_CODEC);
  list.subtitles = ReadTracks(playbin, "n-text", "get-text-tags", GST_TAG_SUBTITLE_CODEC);
  gint audio = -1, text = -1;
  g_object_get(playbin, "current-audio", &audio, "current-text", &text, nullptr);
  list.currentAudio = list.audio.empty() ? -1 : audio;
  // Subtitles that are not drawn are no current track, whatever playbin keeps.
  guint flags = 0;
  g_object_get(playbin, "flags", &flags, nullptr);
  // The text bit of playbin's flags, value 4: flags of 23 (16+4+2+1) have subtitles drawn, 19
  // (16+2+1) do not.
  constexpr guint kTextFlag = 1u << 2;
  // The conditional binds last: either an empty list or a cleared text bit gives -1.
  list.currentSubtitle = list.subtitles.empty() || (flags & kTextFlag) == 0 ? -1 : text;
  return list;
}

// Language "en" with title "Main" reads "English, Main"; a title equal to the language name is
// said once. A code with no known name is shown as it stands, and index 2 with neither tag becomes
// "Track 3".
std::string TrackLabel(const Track& track) {
  // Muxers name a track they were given no title for by its kind: no news.
  const bool placeholder = g_ascii_strcasecmp(track.title.c_str(), "audio") == 0 ||
                           g_ascii_strcasecmp(track.title.c_str(), "subtitle") == 0 ||
                           g_ascii_strcasecmp(track.title.c_str(), "subtitles") == 0;
  const std::string title = placeholder ? std::string() : track.title;
  std::string language;
  if (!track.language.empty()) {
    const gchar* name = gst_tag_get_language_name(track.language.c_str());
    language = name != nullptr ? name : track.language;
  }
  if (!language.empty() && !title.empty() && title != language) return language + ", " + title;
  if (!language.empty()) return language;
  if (!title.empty()) return title;
  return "Track " + std::to_string(track.index + 1);
}

}  // namespace player
