// The channel list in WebBrowser1: the loader decides what the view shows, the
// view reports back when the page it was sent to has loaded or failed.
#include "player/form1.h"
#include "player/test_status.h"

namespace player {

namespace {
// Enough of the shown text for the window tests to read a page's words.
constexpr int kPageTextTraceChars = 4000;
}  // namespace

void Form1::BuildChannelList() {
  channelListFetcher_ = std::make_unique<SoupChannelListFetcher>();
  channelListView_ = std::make_unique<WebBrowserChannelView>(*WebBrowser1);
  channelList_ = std::make_unique<ChannelListLoader>(loop_, *channelListFetcher_, *channelListView_,
                                                     channelListAddress_, ChannelListRetryMs());
  channelList_->Trace = [this](std::string_view event, std::string_view value) {
    Emit(event, value);
  };
  WebBrowser1->DocumentComplete = [this](const std::string& url) {
    channelList_->OpenFinished();
    Emit("document", url);
    if (TestStatus::Get().enabled()) {
      WebBrowser1->PageText(kPageTextTraceChars,
                            [this](const std::string& text) { Emit("page-text", text); });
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
