// The channel list in WebBrowser1: the loader decides what the view shows, the
// view reports back when the page it was sent to has loaded or failed.
#include "player/test_status.h"
#include "player/window/form1.h"

#include <cstdlib>
#include <string_view>
#include <vector>

namespace player {

namespace {
// For the window tests: texts whose count on each loaded page is reported,
// one per line of VELMORA_TEST_PAGE_TEXTS.
std::vector<std::string> TextsToCount() {
  std::vector<std::string> texts;
  const char* value = std::getenv("VELMORA_TEST_PAGE_TEXTS");
  if (!TestStatus::Get().enabled() || value == nullptr) return texts;
  std::string_view rest = value;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    const std::string_view text = rest.substr(0, end);
    if (!text.empty()) texts.emplace_back(text);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return texts;
}
}  // namespace

void Form1::BuildChannelList() {
  channelListFetcher_ = std::make_unique<SoupChannelListFetcher>(loop_);
  channelListView_ = std::make_unique<WebBrowserChannelView>(*WebBrowser1);
  channelList_ = std::make_unique<ChannelListLoader>(loop_, *channelListFetcher_, *channelListView_,
                                                     channelListAddress_, ChannelListRetryMs());
  channelList_->Trace = [this](std::string_view event, std::string_view value) {
    Emit(event, value);
  };
  channelList_->SetFavourites(FavouriteSet());
  channelList_->ModelChanged = [this] {
    Emit("channels", std::to_string(channelList_->Model().size()));
    ResumeLastChannel();
  };
  WebBrowser1->DocumentComplete = [this](const std::string& url) {
    const bool listPage = channelList_->Opening();
    channelList_->OpenFinished();
    Emit("document", url);
    if (listPage) {
      // A web page as the channel list: its stream links are the channels.
      WebBrowser1->ReadStreamLinks(
          [this](std::vector<PageLink> links) { channelList_->SetPageLinks(std::move(links)); });
    }
    static const std::vector<std::string> texts = TextsToCount();
    for (const std::string& text : texts) {
      WebBrowser1->CountText(text, [this, text](unsigned count) {
        Emit("page-text-count", std::to_string(count) + " " + text);
      });
    }
  };
  WebBrowser1->LoadFailed = [this](const std::string& url, const std::string& why) {
    Emit("document-failed", url);
    return channelList_->OpenFailed(why);
  };
}

void Form1::ReloadChannelList() {
  channelList_->Load();
}

}  // namespace player
