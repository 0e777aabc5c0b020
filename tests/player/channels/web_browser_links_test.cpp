// The web view reading a page's stream links, in a real WebKit view on the
// test's own X server, from a page served on 127.0.0.1 whose own scripts try
// to change what is read.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/channels/web_browser.h"
#include "tests/support/eventually.h"
#include "tests/support/local_http_server.h"
#include "tests/support/toolkit/toolkit_environment.h"

namespace player {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

class WebBrowserLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::EnsureToolkit()) GTEST_SKIP() << "no X server (Xvfb) for GTK";
    browser_ = std::make_unique<WebBrowser>(400, 300);
    browser_->DocumentComplete = [this](const std::string& url) { loaded_ = url; };
  }

  // Shows the page and waits until it has loaded.
  void Show(const std::string& path, const std::string& html) {
    server_.Route(path, Bytes(html), 200, "text/html; charset=utf-8");
    browser_->Navigate(server_.Url(path));
    ASSERT_TRUE(testsupport::Eventually([&] { return loaded_ == server_.Url(path); }));
  }

  std::optional<std::vector<PageLink>> Read() {
    std::optional<std::vector<PageLink>> links;
    browser_->ReadStreamLinks([&](std::vector<PageLink> read) { links = std::move(read); });
    EXPECT_TRUE(testsupport::Eventually([&] { return links.has_value(); }));
    return links;
  }

  testsupport::LocalHttpServer server_;
  std::unique_ptr<WebBrowser> browser_;
  std::string loaded_;
};

TEST_F(WebBrowserLinksTest, ReadsTheLinksToStreamsInDocumentOrderWhateverThePagesScriptsDo) {
  struct Link {
    std::string markup;
    std::optional<std::string> text;  // none: not a stream link
    std::string address;              // as resolved; a path: on the page's server
  };
  const std::vector<Link> links = {
      {"<a href=\"live/news.m3u8\">  Evening\n\t News </a>", "Evening News", "/tv/live/news.m3u8"},
      {"<a href=\"/about.html\" target=\"_blank\">A page, even opened elsewhere</a>", std::nullopt,
       ""},
      {"<a href=\"tree.asp?group=2\">Another page</a>", std::nullopt, ""},
      {"<a href=\"http://h.example/watch?id=5\" target=\"_blank\">Watch 5</a>", "Watch 5",
       "http://h.example/watch?id=5"},
      {"<a href=\"http://h.example/watch?id=6\">Not opened elsewhere</a>", std::nullopt, ""},
      {"<a href=\"http://h.example/ch/7.TS\">Seven</a>", "Seven", "http://h.example/ch/7.TS"},
      {"<a href=\"https://h.example/p.PHP\" target=\"_BLANK\">PHP</a>", std::nullopt, ""},
      {"<a href=\"https://h.example/v/clip.mp4?t=1#start\">Clip</a>", "Clip",
       "https://h.example/v/clip.mp4?t=1#start"},
      {"<a href=\"rtsp://cam.example/live\">Camera</a>", "Camera", "rtsp://cam.example/live"},
      // A number label before the name, as on the demo page, is not the name.
      {"<a href=\"/clips/1.webm\" target=\"_blank\"><span>01</span>Test Card</a>", "Test Card",
       "/clips/1.webm"},
      {"<a href=\"rtsp://s/3\">3 Sat</a>", "3 Sat", "rtsp://s/3"},
      {"<a href=\"rtsp://s/7\"> <span>7</span> </a>", "7", "rtsp://s/7"},
      {"<a href=\"rtsp://s/c\"><b>Ch</b>an<i>nel</i>  \n</a>", "Channel", "rtsp://s/c"},
      // The address as the view writes it (and hands over on a click): no empty user.
      {"<a href=\"udp://@239.0.0.1:1234\"><img alt=\" Multicast  one \"></a>", "Multicast one",
       "udp://239.0.0.1:1234"},
      {"<a href=\"rtmp://live.example/app/key\" title=\"Live\"></a>", "Live",
       "rtmp://live.example/app/key"},
      {"<a href=\"RTP://239.0.0.2:5004\"></a>", "", "rtp://239.0.0.2:5004"},
      {"<a href=\"ftp://files.example/a.ts\">FTP</a>", std::nullopt, ""},
      {"<a href=\"file:///tmp/a.ts\">File</a>", std::nullopt, ""},
      {"<a href=\"javascript:alert(1)\">Script</a>", std::nullopt, ""},
      {"<a href=\"rtsp:no-slashes\">Bare</a>", std::nullopt, ""},
      {"<a name=\"no-href\">Anchor</a>", std::nullopt, ""},
      {"<map><area href=\"http://h.example/area.ts\"></map>", std::nullopt, ""},
      // Texts are cut to 200 characters, and never inside one.
      {"<a href=\"http://h.example/long.ts\">" + std::string(300, 'x') + "</a>",
       std::string(200, 'x'), "http://h.example/long.ts"},
      {"<a href=\"http://h.example/pair.ts\">" + std::string(199, 'y') + "\xF0\x9F\x93\xBAzzz</a>",
       std::string(199, 'y') + "\xF0\x9F\x93\xBA", "http://h.example/pair.ts"},
  };
  std::string page =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Channels</title></head><body>\n";
  std::vector<PageLink> want;
  for (const Link& link : links) {
    page += link.markup;
    page += "\n";
    if (!link.text) continue;
    want.push_back(
        {*link.text, link.address.front() == '/' ? server_.Url(link.address) : link.address});
  }
  // The page's own scripts spoil what a script in the page's world would use.
  page +=
      "<script>\n"
      "Object.defineProperty(HTMLAnchorElement.prototype, 'href', {get() { return "
      "'http://evil.example/x.ts'; }});\n"
      "Object.defineProperty(HTMLAnchorElement.prototype, 'target', {get() { return '_blank'; "
      "}});\n"
      "document.querySelectorAll = () => [];\n"
      "Array.prototype.push = function() { throw new Error('spoilt'); };\n"
      "JSON.stringify = () => '[\"spoilt\", \"http://evil.example/y.ts\"]';\n"
      "String.prototype.trim = function() { return 'spoilt'; };\n"
      "document.title = 'spoilt';\n"
      "</script></body></html>\n";
  Show("/tv/channels.html", page);
  // The page's scripts ran (the title reaches this side on its own time).
  EXPECT_TRUE(testsupport::Eventually([&] {
    const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(browser_->widget()));
    return title != nullptr && std::string(title) == "spoilt";
  }));

  const auto read = Read();
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((*read)[i].text, want[i].text);
    EXPECT_EQ((*read)[i].address, want[i].address);
  }
}

TEST_F(WebBrowserLinksTest, APageWithoutStreamLinksOrWithoutAnythingGivesNone) {
  const auto blank = Read();  // nothing loaded yet
  ASSERT_TRUE(blank);
  EXPECT_TRUE(blank->empty());
  Show("/tv/tree.asp", "<!DOCTYPE html><a href=\"group.asp\">Group</a>");
  const auto none = Read();
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST_F(WebBrowserLinksTest, ABrowserThatGoesAnswersNoOne) {
  Show("/tv/one.html", "<!DOCTYPE html><a href=\"rtsp://cam.example/a\">A</a>");
  bool answered = false;
  browser_->ReadStreamLinks([&](std::vector<PageLink>) { answered = true; });
  browser_.reset();
  EXPECT_TRUE(testsupport::Holds([&] { return !answered; }, std::chrono::milliseconds(500)));
}

}  // namespace
}  // namespace player
