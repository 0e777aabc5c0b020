#pragma once
// WebBrowser1 as the place the channel-list loader shows what it loaded.
#include <string>

#include "player/channels/channel_list_loader.h"
#include "player/channels/web_browser.h"

namespace player {

class WebBrowserChannelView final : public ChannelListView {
 public:
  explicit WebBrowserChannelView(WebBrowser& browser) : browser_(browser) {}
  void ShowGeneratedPage(const std::string& html, const std::string& baseAddress) override {
    browser_.LoadHtml(html, baseAddress);
  }
  void Open(const std::string& address) override { browser_.Navigate(address); }

 private:
  WebBrowser& browser_;
};

}  // namespace player
