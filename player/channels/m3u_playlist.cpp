/*
 * Recognises M3U responses and turns their text into entries that each carry an address, a name
 * and a distinct number. ParseM3u repairs the encoding once, then walks the lines, holding the
 * latest #EXTINF and #EXTGRP values until an address line uses them up. Addresses and logos pass
 * through ResolveAddress, and an entry without a title is named by NameFromAddress. Numbering
 * comes last, because a number is known to be free only after the whole list has been read.
 * Nothing is kept between calls.
 */
#include "player/channels/m3u_playlist.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <optional>

namespace player {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  // The size test must come first: a view has no terminating NUL, so comparing a shorter text
  // could read past its end.
  return text.size() >= prefix.size() &&
         g_ascii_strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         g_ascii_strncasecmp(text.data() + text.size() - suffix.size(), suffix.data(),
                             suffix.size()) == 0;
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = g_ascii_tolower(c);
  return out;
}

// Valid UTF-8, invalid sequences replaced; one pass over the whole text.
std::string ValidUtf8(std::string_view text) {
  // The length is passed because the view need not end in a NUL. The result is a new buffer,
  // copied and then released with g_free.
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out(valid);
  g_free(valid);
  return out;
}

// Tags that only an adaptive-streaming playlist carries.
bool IsStreamTag(std::string_view line) {
  static constexpr std::array<std::string_view, 6> kTags = {
      "#EXT-X-TARGETDURATION", "#EXT-X-STREAM-INF",    "#EXT-X-I-FRAME-STREAM-INF",
      "#EXT-X-MEDIA-SEQUENCE", "#EXT-X-PLAYLIST-TYPE", "#EXT-X-ENDLIST"};
  for (std::string_view tag : kTags) {
    // A prefix is enough, since a value may follow the tag, as in "#EXT-X-TARGETDURATION:10".
    if (StartsWithNoCase(line, tag)) return true;
  }
  return false;
}

bool HasControlBytes(std::string_view line) {
  return std::any_of(line.begin(), line.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up are negative and would pass as control bytes; the
    // cast keeps UTF-8 addresses readable.
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7F;
  });
}

bool IsWholeNumber(std::string_view text) {
  // The limit of six digits keeps std::stoul in NumberTheRest within range and its table at no
  // more than a million flags. "007" passes; "5.1" and "1234567" do not.
  return !text.empty() && text.size() <= 6 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The values of one #EXTINF line, trimmed but otherwise as written: ParseM3u still has to resolve
// the logo and check the channel number.
struct ExtInf {
  std::string name;
  std::string group;
  std::string logo;
  std::string tvgName;
  std::string channelNumber;
  std::string guideId;
};

// "#EXTINF:<duration> key=value key="value",<title>". The title starts after
// the first comma outside a quoted value; values may be in double or single
// quotes or bare (up to a blank or a comma). Nothing when the line is damaged:
// an unclosed quote, or no comma before the title.
std::optional<ExtInf> ReadExtInf(std::string_view line) {
  // The caller has already matched the prefix; on a shorter line substr would throw.
  std::string_view rest = line.substr(std::string_view("#EXTINF:").size());
  ExtInf info;
  size_t i = 0;
  // The duration: a signed decimal number, possibly absent.
  while (i < rest.size() && IsSpace(rest[i])) ++i;
  if (i < rest.size() && (rest[i] == '-' || rest[i] == '+')) ++i;
  while (i < rest.size() && ((rest[i] >= '0' && rest[i] <= '9') || rest[i] == '.')) ++i;
  // Each pass returns or moves i forward, so the loop ends. In -1 group-title="News, World",One
  // the quoted value is taken whole, so its comma does not start the title: the group is "News,
  // World" and the name "One".
  for (;;) {
    while (i < rest.size() && IsSpace(rest[i])) ++i;
    if (i >= rest.size()) return std::nullopt;  // no title separator
    if (rest[i] == ',') {
      // Later commas belong to the title: ",News, Weather" gives "News, Weather".
      info.name = std::string(Trim(rest.substr(i + 1)));
      return info;
    }
    const size_t keyStart = i;
    while (i < rest.size() && !IsSpace(rest[i]) && rest[i] != '=' && rest[i] != ',') ++i;
    const std::string key = Lower(rest.substr(keyStart, i - keyStart));
    // This also means that a key must touch its "=": in "tvg-id =x" the key is dropped as a bare
    // word, and "=x" is then read with an empty key that matches nothing.
    if (i >= rest.size() || rest[i] != '=') continue;  // a bare word: nothing to keep
    ++i;
    std::string_view value;
    if (i < rest.size() && (rest[i] == '"' || rest[i] == '\'')) {
      const char quote = rest[i++];
      // Only the quote that opened the value closes it, so a double-quoted value may hold an
      // apostrophe.
      const size_t close = rest.find(quote, i);
      if (close == std::string_view::npos) return std::nullopt;
      value = rest.substr(i, close - i);
      i = close + 1;
    } else {
      const size_t start = i;
      while (i < rest.size() && !IsSpace(rest[i]) && rest[i] != ',') ++i;
      value = rest.substr(start, i - start);
    }
    value = Trim(value);
    // Keys were lower-cased above, other keys are ignored, and a repeated key overwrites the
    // earlier value.
    if (key == "group-title") info.group = value;
    if (key == "tvg-logo") info.logo = value;
    if (key == "tvg-name") info.tvgName = value;
    if (key == "tvg-chno") info.channelNumber = value;
    if (key == "tvg-id") info.guideId = value;
  }
}

// Entries without a number of their own (none given, or one an earlier entry
// took) get the lowest numbers left free, in order.
void NumberTheRest(std::vector<PlaylistEntry>& entries) {
  // Whole numbers have at most six digits, so a number is one of a million.
  std::vector<bool> taken;
  // These pointers stay valid because the entries vector is not resized here.
  std::vector<PlaylistEntry*> unnumbered;
  for (PlaylistEntry& entry : entries) {
    if (entry.number.empty()) {
      unnumbered.push_back(&entry);
      continue;
    }
    // Needs a string that passed IsWholeNumber; an entry's "07" and another's "7" both become 7.
    const size_t value = std::stoul(entry.number);
    if (value >= taken.size()) taken.resize(value + 1, false);
    if (taken[value]) {
      entry.number.clear();
      unnumbered.push_back(&entry);
    } else {
      taken[value] = true;
    }
  }
  // Free numbers start at 1 and next only rises, so the table is walked once. Given "2", none,
  // "02", none, the first entry keeps 2 and the others get 1, 3 and 4.
  size_t next = 1;
  for (PlaylistEntry* entry : unnumbered) {
    while (next < taken.size() && taken[next]) ++next;
    entry->number = std::to_string(next++);
  }
}

}  // namespace

std::string NameFromAddress(std::string_view address) {
  std::string_view path = address;
  // Cut first, so that a slash inside the query is not mistaken for the start of the last segment.
  if (const auto end = path.find_first_of("?#"); end != std::string_view::npos) {
    path = path.substr(0, end);
  }
  if (const auto scheme = path.find("://"); scheme != std::string_view::npos) {
    path = path.substr(scheme + 3);
    const auto slash = path.find('/');
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash);
  }
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  const auto cut = path.find_last_of("/\\");
  const std::string_view segment = cut == std::string_view::npos ? path : path.substr(cut + 1);
  if (segment.empty()) return std::string(address);
  const std::string raw(segment);
  // Decoding follows the split, so an escaped slash stays inside the name. A malformed escape such
  // as "100%" yields null and the raw segment is kept; decoded bytes may be invalid UTF-8 and are
  // repaired.
  gchar* decoded = g_uri_unescape_string(raw.c_str(), nullptr);
  std::string out = decoded != nullptr ? ValidUtf8(decoded) : raw;
  g_free(decoded);
  return out;
}

std::string ResolveAddress(std::string_view base, std::string_view ref) {
  // Most entries are absolute already: "scheme://" and nothing to encode.
  const auto colon = ref.find("://");
  // A non-zero colon position also guarantees that ref.front() exists. An address with an
  // upper-case scheme, a blank or a non-ASCII byte fails these tests and goes through GLib below.
  if (colon != std::string_view::npos && colon > 0 && g_ascii_isalpha(ref.front()) &&
      std::all_of(ref.begin(), ref.begin() + static_cast<std::ptrdiff_t>(colon),
                  [](char c) {
                    return g_ascii_islower(c) || g_ascii_isdigit(c) || c == '+' || c == '-' ||
                           c == '.';
                  }) &&
      std::all_of(ref.begin(), ref.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7F && c != '"' && c != '<' && c != '>' && c != '\\' && c != '^' &&
               c != '`' && c != '{' && c != '|' && c != '}';
      })) {
    return std::string(ref);
  }
  const std::string b(base), r(ref);
  GError* error = nullptr;
  gchar* resolved =
      g_uri_resolve_relative(b.empty() ? nullptr : b.c_str(), r.c_str(), G_URI_FLAGS_NONE, &error);
  if (error != nullptr) g_error_free(error);
  if (resolved == nullptr) return r;
  std::string out(resolved);
  g_free(resolved);
  return out;
}

bool IsM3uResponse(std::string_view contentType, std::string_view address, std::string_view body) {
  if (body.substr(0, kBom.size()) == kBom) body.remove_prefix(kBom.size());
  if (StartsWithNoCase(body, "#EXTM3U")) return true;

  std::string_view type = contentType.substr(0, contentType.find(';'));
  type = Trim(type);
  for (std::string_view known :
       {"audio/x-mpegurl", "audio/mpegurl", "application/vnd.apple.mpegurl"}) {
    // Equal sizes turn the prefix test into a whole match, so a longer type that merely begins
    // like a known one is refused.
    if (type.size() == known.size() && StartsWithNoCase(type, known)) return true;
  }

  std::string_view path = address;
  // Only the path counts: "/list.m3u?k=1" matches, "/page?f=a.m3u" does not.
  if (const auto end = path.find_first_of("?#"); end != std::string_view::npos) {
    path = path.substr(0, end);
  }
  return EndsWithNoCase(path, ".m3u") || EndsWithNoCase(path, ".m3u8");
}

Playlist ParseM3u(std::string_view raw, std::string_view playlistAddress) {
  // Left in place, the mark would hide the "#" of the first line, which would then be read as an
  // address.
  if (raw.substr(0, kBom.size()) == kBom) raw.remove_prefix(kBom.size());
  // The line views below point into this string, so it has to outlive the loop.
  const std::string text = ValidUtf8(raw);

  Playlist playlist;
  std::optional<ExtInf> pending;  // the #EXTINF waiting for its address
  bool pendingLine = false;       // an #EXTINF line is waiting (read or damaged)
  std::string pendingGroup;       // from #EXTGRP, for the next entry

  size_t pos = 0;
  // At pos == text.size() one last empty line is read and skipped, after which pos passes the end.
  while (pos <= text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = Trim(std::string_view(text).substr(pos, end - pos));
    pos = end + ((end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ? 2 : 1);

    if (line.empty()) continue;
    if (line.front() == '#') {
      if (StartsWithNoCase(line, "#EXTINF:")) {
        if (pendingLine) ++playlist.skippedLines;  // an #EXTINF without an address
        pending = ReadExtInf(line);
        pendingLine = true;
        if (!pending) {
          // Damaged: counted now; its address, if one follows, still makes an entry.
          ++playlist.skippedLines;
          // Cleared so that the same line is not counted again at the next #EXTINF or at the end.
          pendingLine = false;
        }
      } else if (StartsWithNoCase(line, "#EXTGRP:")) {
        pendingGroup = std::string(Trim(line.substr(8)));
      } else if (IsStreamTag(line)) {
        playlist.isStream = true;
      }
      continue;  // other tags and comments carry nothing for the page
    }
    if (HasControlBytes(line)) {
      ++playlist.skippedLines;
      continue;
    }

    PlaylistEntry entry;
    entry.address = ResolveAddress(playlistAddress, line);
    if (pending) {
      entry.name = pending->name.empty() ? pending->tvgName : pending->name;
      entry.group = pending->group;
      // An empty reference would resolve to the playlist's own address, so an absent logo is left
      // empty.
      if (!pending->logo.empty()) entry.logo = ResolveAddress(playlistAddress, pending->logo);
      // Anything else, such as "5.1", leaves the number empty for NumberTheRest to fill.
      if (IsWholeNumber(pending->channelNumber)) entry.number = pending->channelNumber;
      entry.guideId = pending->guideId;
    }
    if (entry.group.empty()) entry.group = pendingGroup;
    if (entry.name.empty()) entry.name = NameFromAddress(entry.address);
    playlist.entries.push_back(std::move(entry));
    // Reset so that a following address without its own #EXTINF does not inherit this one's
    // values.
    pending.reset();
    pendingLine = false;
    pendingGroup.clear();
  }
  if (pendingLine) ++playlist.skippedLines;

  // Decided after the loop, because a stream tag may come after lines already taken as entries.
  if (playlist.isStream) {
    // Its lines are segments or variants of one stream, not channels.
    PlaylistEntry only;
    only.address = std::string(playlistAddress);
    only.name = NameFromAddress(only.address);
    only.number = "1";
    playlist.entries.assign(1, std::move(only));
    playlist.skippedLines = 0;
  }
  NumberTheRest(playlist.entries);
  return playlist;
}

}  // namespace player
