/*
 * Supplies the frame of generated HTML pages: PageHead opens the document with a content policy
 * and inline style, the caller appends its body markup, and PageFoot closes it. EscapeHtml stands
 * between plain text and markup; PageHead applies it to the title, while callers apply it to what
 * they put in the body.
 */
#include "player/channels/page_text.h"

namespace player {

namespace {
// The demo channel page's style, with what the generated pages add: group
// headings, channel logos, entries that are listed without a link, notes.
constexpr std::string_view kStyle = R"(
  html, body { margin: 0; padding: 0; background: #141b24; color: #c8d6e4;
               font: 13px/1.2 sans-serif; overflow-x: hidden; }
  h1 { margin: 0; height: 36px; line-height: 36px; padding: 0 10px; font-size: 14px;
       color: #7fdcff; background: #1d2733; border-bottom: 1px solid #2c3a4a;
       white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
  h2 { margin: 0; height: 24px; line-height: 24px; padding: 0 10px; font-size: 11px;
       font-weight: bold; text-transform: uppercase; letter-spacing: 1px; color: #7fa8c4;
       background: #18212c; border-bottom: 1px solid #2c3a4a;
       white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
  ul { list-style: none; margin: 0; padding: 0; content-visibility: auto; }
  li a, li div { display: block; height: 28px; line-height: 28px; padding: 0 10px;
         color: #d8e4f0; text-decoration: none; border-bottom: 1px solid #1f2935;
         white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
  li a:hover { background: #24506a; color: #ffffff; }
  li span { color: #6f8fa8; margin-right: 6px; }
  li img { width: 20px; height: 20px; margin-right: 6px; vertical-align: middle;
           object-fit: contain; }
  li div { height: auto; line-height: 16px; padding: 6px 10px; color: #7d8a97; }
  li div em { display: block; font-style: normal; font-size: 11px; color: #a87f6f;
              white-space: normal; }
  p { padding: 8px 10px; margin: 0; color: #6f8298; font-size: 11px; }
  p.problem { color: #e0b070; font-size: 13px; }
  p.reason { color: #d8e4f0; font-size: 12px; }
  p.address { color: #c8d6e4; word-break: break-all; }
  p.key { color: #7fdcff; font-size: 13px; }
)";

// No script of any kind, no frames, forms or plug-ins; pictures only from the network.
constexpr std::string_view kPolicy =
    "default-src 'none'; style-src 'unsafe-inline'; img-src http: https:; "
    "base-uri 'none'; form-action 'none'";
}  // namespace

// Works byte by byte, which suits UTF-8: bytes of multi-byte characters never equal these ASCII
// ones. Apply it once only, since a second pass would turn "&lt;" into "&amp;lt;".
std::string EscapeHtml(std::string_view text) {
  std::string out;
  // Room for some growth, 90 bytes for a text of 80; a longer result still reallocates.
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string PageHead(std::string_view title) {
  std::string out;
  out += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n";
  // The policy precedes the style and body because a policy in a meta element governs only what
  // follows it. Its text goes in unescaped, so it must not contain a double quote.
  out += "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  out += kPolicy;
  out += "\">\n<title>";
  out += EscapeHtml(title);
  out += "</title>\n<style>";
  // Inserted as it is: character references are not decoded inside a style element.
  out += kStyle;
  out += "</style>\n</head>\n<body>\n";
  return out;
}

// The view refers to a string literal, so it stays valid for the whole run.
std::string_view PageFoot() {
  return "</body>\n</html>\n";
}

}  // namespace player
