#pragma once
// Channel lists as M3U playlists: telling one from a web page, and reading its
// entries. Pure functions over plain records; no network, no toolkit.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace player {

struct PlaylistEntry {
  std::string name;     // the #EXTINF title, else tvg-name, else the address's last segment
  std::string group;    // group-title, else the #EXTGRP before it; empty for none
  std::string address;  // resolved against the playlist's address; as written if unresolvable
  std::string logo;     // tvg-logo, resolved likewise; empty for none
  // tvg-chno when it is a whole number that no entry before took ("7" and
  // "07" are one number), else the lowest number left free, given out in
  // playlist order: no two entries share a number.
  std::string number;
  std::string guideId;  // tvg-id; empty for none
};

struct Playlist {
  std::vector<PlaylistEntry> entries;  // in the playlist's order
  // Lines that belong to no entry and could not be read: an #EXTINF line that
  // is malformed or has no address after it, an address line with control bytes.
  std::size_t skippedLines = 0;
  // The playlist is itself a stream (adaptive-streaming tags): it is one entry,
  // the playlist's own address.
  bool isStream = false;
};

// Whether a response is an M3U playlist rather than a page: its content starts
// with #EXTM3U (after an optional UTF-8 byte-order mark), or its content type is
// one of the playlist types (parameters and case ignored), or the address's
// path ends in .m3u or .m3u8 (case ignored).
bool IsM3uResponse(std::string_view contentType, std::string_view address, std::string_view body);

// Reads a playlist fetched from playlistAddress. Accepts LF, CRLF and CR line
// ends, a UTF-8 byte-order mark, blank lines, and entries without #EXTINF;
// invalid UTF-8 is read with replacement characters. Never fails: what cannot
// be read is counted in skippedLines.
Playlist ParseM3u(std::string_view text, std::string_view playlistAddress);

// The last non-empty path segment of an address, decoded; the address itself
// when it has none.
std::string NameFromAddress(std::string_view address);

// ref resolved against base as a browser does; ref itself when either cannot be parsed.
std::string ResolveAddress(std::string_view base, std::string_view ref);

}  // namespace player
