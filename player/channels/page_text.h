#pragma once
// What the pages that Velmora writes itself into the web view share: text made
// safe for HTML, and one head that gives them the demo channel page's look and
// forbids every script, frame, form and plug-in, whatever the page holds.
#include <string>
#include <string_view>

namespace player {

// text with &, <, >, " and ' written as character references, so that it reads
// as the same text inside an element or a quoted attribute value.
std::string EscapeHtml(std::string_view text);

// From the doctype to the opening of the body: charset, the content policy
// (styles inline, pictures over http and https only, nothing else) and the style.
std::string PageHead(std::string_view title);
// Closes what PageHead opened.
std::string_view PageFoot();

}  // namespace player
