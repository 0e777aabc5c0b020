#pragma once
// The channel page that Velmora writes for a playlist: its channels under their
// group headings, each a link that opens elsewhere (and so reaches the player),
// in the demo channel page's look. Everything taken from the playlist is text.
#include <set>
#include <string>
#include <string_view>

#include "player/channels/m3u_playlist.h"

namespace player {

// Why an entry's address is listed without a link, in words; empty when the
// address may be a link: only the schemes a stream can have (http, https, rtsp,
// rtmp, udp, rtp), written as scheme://something.
std::string LinkRefusal(std::string_view address);

// The whole page. Groups come in the order of their first entry, entries in
// playlist order under them; when some entries have a group, those without one
// come under "Other channels". Logos show only for http and https addresses.
// The page says how many lines were skipped, and that a playlist held nothing.
// A name cut off for want of room shows whole when pointed at.
std::string ChannelPageHtml(const Playlist& playlist);
// The same page with a "Favourites" group first: the entries whose address is
// a favourite, again, in playlist order (none: the page above).
std::string ChannelPageHtml(const Playlist& playlist,
                            const std::set<std::string>& favouriteAddresses);

}  // namespace player
