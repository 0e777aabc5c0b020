/*
 * Builds a complete page saying why the channel list failed to load, framed by PageHead and
 * PageFoot, with the failure text and address escaped as they go in.
 */
#include "player/channels/unreachable_page.h"

#include "player/channels/page_text.h"

namespace player {

std::string UnreachablePageHtml(std::string_view failure, std::string_view address,
                                unsigned retrySeconds) {
  std::string out = PageHead("Channel list unavailable");
  out += "<h1>Channels</h1>\n";
  out += "<p class=\"problem\">The channel list cannot be loaded.</p>\n";
  out += "<p class=\"reason\">" + EscapeHtml(failure) + "</p>\n";
  out += "<p>Address:</p>\n";
  out += "<p class=\"address\">" + EscapeHtml(address) + "</p>\n";
  out += "<p class=\"key\">F5 to retry</p>\n";
  // Only 1 takes the singular; 0 and 30 give "0 seconds" and "30 seconds".
  out += "<p>Trying again by itself every " + std::to_string(retrySeconds) +
         (retrySeconds == 1 ? " second.</p>\n" : " seconds.</p>\n");
  out += PageFoot();
  return out;
}

}  // namespace player
