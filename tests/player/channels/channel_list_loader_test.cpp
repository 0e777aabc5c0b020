// The channel list's loader against a real HTTP server on 127.0.0.1, with its
// retry timer on the virtual clock: what the web view is asked to show, and
// when the loader tries again.
#include "player/channels/channel_list_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/net/soup_download_service.h"
#include "platform/user/virtual_clock_loop.h"
#include "tests/support/drip_server.h"
#include "tests/support/eventually.h"
#include "tests/support/local_http_server.h"

namespace player {
namespace {

// Runs the loader with a real fetcher and real local servers, while a recording view stands in for
// the web view. Two kinds of time are at work: network traffic moves only while the main context
// is pumped in real time, and retries and fetch deadlines fire only when a test advances the
// virtual clock. A typical test sets up a route, calls Make and Load, waits with Settle until the
// view has been asked to show something, and then checks the view, the channel model or the armed
// timers.
std::vector<uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

// The web view as the loader sees it: what it was asked to show, in order.
struct RecordingView final : ChannelListView {
  struct Shown {
    bool generated;
    std::string content;  // the page, or the address to open
    std::string base;
  };
  std::vector<Shown> shown;
  void ShowGeneratedPage(const std::string& html, const std::string& base) override {
    shown.push_back({true, html, base});
  }
  void Open(const std::string& address) override { shown.push_back({false, address, ""}); }
};

class ChannelListLoaderTest : public ::testing::Test {
 protected:
  // Only builds the loader; nothing is fetched until Load. A second call in the same test replaces
  // the loader but keeps view_ and trace_, so their counts run on.
  void Make(const std::string& address, unsigned retryMs = kChannelListRetryMs) {
    loader_ = std::make_unique<ChannelListLoader>(loop_, fetcher_, view_, address, retryMs);
    loader_->Trace = [this](std::string_view event, std::string_view value) {
      trace_.push_back(std::string(event) + " " + std::string(value));
    };
  }
  // Lets the fetch under way end on the real main context.
  bool Settle(size_t shownCount) {
    // shownCount is the total since the test began, not the number of new entries, so a count
    // already reached returns at once. The virtual clock stands still meanwhile, so no retry can
    // slip in during the wait.
    return net::PumpUntil([&] { return view_.shown.size() >= shownCount; }, 15000);
  }

  testsupport::LocalHttpServer server_;
  user::VirtualClockLoop loop_;
  SoupChannelListFetcher fetcher_{loop_};
  RecordingView view_;
  // Declared after the loop, the fetcher and the view it is given, so that it is destroyed before
  // them.
  std::unique_ptr<ChannelListLoader> loader_;
  std::vector<std::string> trace_;
};

TEST_F(ChannelListLoaderTest, APageGoesToTheViewAsItIs) {
  server_.Route("/tv/tree.asp", Bytes("<!DOCTYPE html><a href=x>x</a>"), 200, "text/html");
  Make(server_.Url("/tv/tree.asp"));
  loader_->Load();
  ASSERT_TRUE(Settle(1));
  EXPECT_FALSE(view_.shown[0].generated);
  // The view gets the address and not the fetched body: it opens the page itself.
  EXPECT_EQ(view_.shown[0].content, server_.Url("/tv/tree.asp"));
  EXPECT_FALSE(loader_->RetryPending());
}

TEST_F(ChannelListLoaderTest, APlaylistBecomesTheChannelPageForItsAddress) {
  server_.Route("/tv/list.m3u",
                Bytes("#EXTM3U\n#EXTINF:-1 group-title=\"News\",Evening News\n../clips/n.ts\n"),
                200, "text/plain");
  server_.Redirect("/list", server_.Url("/tv/list.m3u"));
  Make(server_.Url("/list"));
  loader_->Load();
  ASSERT_TRUE(Settle(1));
  ASSERT_TRUE(view_.shown[0].generated);
  const std::string& page = view_.shown[0].content;
  EXPECT_NE(page.find("<h2>News</h2>"), std::string::npos) << page;
  EXPECT_NE(page.find("<a href=\"" + server_.Url("/clips/n.ts") + "\" target=\"_blank\">"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("Evening News"), std::string::npos);
  // This is the check that shows the redirect was followed. The link above would not tell, since
  // ../clips/n.ts resolves to /clips/n.ts from /list just as it does from /tv/list.m3u.
  EXPECT_EQ(view_.shown[0].base, server_.Url("/tv/list.m3u"));
  EXPECT_EQ(trace_.back(), "channel-list-playlist 1");
}

// The first entry has its own number and a relative address; the second has no number and an
// absolute address.
constexpr const char* kTwoChannels =
    "#EXTM3U\n#EXTINF:-1 tvg-chno=\"7\" tvg-id=\"news.example\",Evening News\nn.ts\n"
    "#EXTINF:-1,Film\nrtsp://cam.example/f\n";

TEST_F(ChannelListLoaderTest, APlaylistsEntriesAreTheChannelsAfreshOnEveryLoad) {
  server_.Route("/tv/list.m3u", Bytes(kTwoChannels), 200, "text/plain");
  Make(server_.Url("/tv/list.m3u"));
  int changes = 0;
  loader_->ModelChanged = [&] { ++changes; };
  EXPECT_TRUE(loader_->Model().empty());
  loader_->Load();
  ASSERT_TRUE(Settle(1));
  EXPECT_EQ(changes, 1);
  const ChannelModel& model = loader_->Model();
  ASSERT_EQ(model.size(), 2u);
  EXPECT_EQ(model.channels()[0].address, server_.Url("/tv/n.ts"));
  EXPECT_EQ(model.channels()[0].guideId, "news.example");
  // Leading zeros do not matter: "07" finds the channel whose tvg-chno is "7".
  EXPECT_EQ(model.IndexOfNumber("07"), 0u);
  // Film has no tvg-chno and is second in the list, yet it answers to 1, not to 2.
  EXPECT_EQ(model.IndexOfNumber("1"), 1u);
  EXPECT_EQ(loader_->ChannelName(server_.Url("/tv/n.ts")), "Evening News");
  EXPECT_EQ(loader_->ChannelName("rtsp://cam.example/f"), "Film");
  EXPECT_EQ(loader_->ChannelName("rtsp://cam.example/other"), "");

  // A page's links do not replace a playlist's entries.
  loader_->SetPageLinks({{"Other", "http://s/o.ts"}});
  EXPECT_EQ(loader_->Model().size(), 2u);
  EXPECT_EQ(changes, 1);

  loader_->Load();  // the same list again
  ASSERT_TRUE(Settle(2));
  // The callback runs for each list that loads, even when its entries are the same as before.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(loader_->Model().size(), 2u);
}

TEST_F(ChannelListLoaderTest, APagesChannelsAreTheStreamLinksTheWindowReadsFromIt) {
  server_.Route("/tv/tree.asp", Bytes("<!DOCTYPE html>"), 200, "text/html");
  Make(server_.Url("/tv/tree.asp"));
  int changes = 0;
  loader_->ModelChanged = [&] { ++changes; };
  loader_->Load();
  ASSERT_TRUE(Settle(1));
  EXPECT_TRUE(loader_->Model().empty());
  // Loading a page reports a change too, although the model is still empty: the links come later,
  // through SetPageLinks.
  EXPECT_EQ(changes, 1);
  loader_->SetPageLinks({{" News ", "http://s/n.ts"}, {"", "rtsp://s/live/f"}});
  EXPECT_EQ(changes, 2);
  ASSERT_EQ(loader_->Model().size(), 2u);
  // The blanks around the link's text are trimmed.
  EXPECT_EQ(loader_->ChannelName("http://s/n.ts"), "News");
  EXPECT_EQ(loader_->ChannelName("rtsp://s/live/f"), "f");
  EXPECT_EQ(loader_->Model().IndexOfNumber("2"), 1u);

  loader_->Load();  // the page again: its links are to be read again
  ASSERT_TRUE(Settle(2));
  EXPECT_TRUE(loader_->Model().empty());
  // The three changes are the first load, the links, and the reload that emptied the model again.
  EXPECT_EQ(changes, 3);
}

TEST_F(ChannelListLoaderTest, AFailureLeavesTheLastListsChannelsAndItsPageIsNoList) {
  server_.Route("/tv/list.m3u", Bytes(kTwoChannels), 200, "text/plain");
  Make(server_.Url("/tv/list.m3u"));
  int changes = 0;
  loader_->ModelChanged = [&] { ++changes; };
  loader_->Load();
  ASSERT_TRUE(Settle(1));
  // Replaces the route, so the same address now answers with an error.
  server_.Route("/tv/list.m3u", Bytes("gone"), 404, "text/plain");
  loader_->Load();
  ASSERT_TRUE(Settle(2));
  ASSERT_NE(view_.shown[1].content.find("404"), std::string::npos);
  EXPECT_EQ(loader_->Model().size(), 2u) << "still there to zap through";
  EXPECT_EQ(changes, 1);
  // The failure page is neither a page of links nor the playlist's page.
  loader_->SetPageLinks({});
  // Had the empty set of links been taken as the page's channels, the model would now be empty.
  EXPECT_EQ(loader_->Model().size(), 2u);
  loader_->SetFavourites({server_.Url("/tv/n.ts")});
  // A rewrite here would have put the old playlist page over the failure that the user has to see.
  EXPECT_EQ(view_.shown.size(), 2u);
  EXPECT_EQ(changes, 1);
}

TEST_F(ChannelListLoaderTest, ChangedFavouritesWriteThePlaylistsPageAgain) {
  server_.Route("/tv/list.m3u", Bytes(kTwoChannels), 200, "text/plain");
  server_.Route("/tv/tree.asp", Bytes("<!DOCTYPE html>"), 200, "text/html");
  Make(server_.Url("/tv/list.m3u"));
  int changes = 0;
  loader_->ModelChanged = [&] { ++changes; };
  const std::string film = "rtsp://cam.example/f";
  loader_->SetFavourites({film});  // before anything is shown: for the first page
  EXPECT_TRUE(view_.shown.empty());
  loader_->Load();
  ASSERT_TRUE(Settle(1));
  // The heading is on the page only when at least one favourite is, so it serves as the mark for
  // both outcomes.
  auto favouritesShown = [&](size_t i) {
    return view_.shown[i].content.find("<h2>Favourites</h2>") != std::string::npos;
  };
  EXPECT_TRUE(favouritesShown(0));

  loader_->SetFavourites({film});  // no change
  EXPECT_EQ(view_.shown.size(), 1u);
  loader_->SetFavourites({});
  // No Settle is needed: the page is written again inside SetFavourites, from the list already
  // loaded, without another fetch.
  ASSERT_EQ(view_.shown.size(), 2u);
  EXPECT_TRUE(view_.shown[1].generated);
  EXPECT_FALSE(favouritesShown(1));
  // The rewritten page has to keep the list's address as its base, as on the first showing.
  EXPECT_EQ(view_.shown[1].base, server_.Url("/tv/list.m3u"));
  loader_->SetFavourites({film, server_.Url("/tv/n.ts")});
  ASSERT_EQ(view_.shown.size(), 3u);
  EXPECT_TRUE(favouritesShown(2));
  EXPECT_NE(view_.shown[2].content.find("Evening News"), std::string::npos);
  EXPECT_EQ(changes, 1) << "the channels are the same";

  // A page shows itself: nothing to write again.
  Make(server_.Url("/tv/tree.asp"));
  loader_->Load();
  // Three playlist pages were shown before by the first loader, so the new loader's page is the
  // fourth.
  ASSERT_TRUE(Settle(4));
  loader_->SetFavourites({film});
  EXPECT_EQ(view_.shown.size(), 4u);
}

TEST_F(ChannelListLoaderTest, AnUnreachableListShowsWhyAndRetriesEvery15sUntilItLoads) {
  // The server has no route for this address yet, which is what makes it answer 404.
  Make(server_.Url("/tv/tree.asp"));
  loader_->Load();
  ASSERT_TRUE(Settle(1));
  ASSERT_TRUE(view_.shown[0].generated);
  const std::string& page = view_.shown[0].content;
  EXPECT_NE(page.find("The server answered 404 Not Found."), std::string::npos) << page;
  EXPECT_NE(page.find(server_.Url("/tv/tree.asp")), std::string::npos);
  EXPECT_NE(page.find("F5 to retry"), std::string::npos);
  EXPECT_NE(page.find("every 15 seconds"), std::string::npos);
  EXPECT_TRUE(loader_->RetryPending());

  // Still unreachable: one request per 15 s of the clock, the same page not shown again.
  auto retries = [&] {
    return std::count(trace_.begin(), trace_.end(),
                      "channel-list-retry " + server_.Url("/tv/tree.asp"));
  };
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Taken before the clock moves, so that the wait below looks for exactly one request more.
    const int requests = server_.Requests();
    // Stops one millisecond short and then takes the last step, which pins the interval from both
    // sides: at 14999 ms nothing has happened, at 15000 ms the retry starts.
    loop_.Advance(kChannelListRetryMs - 1);
    EXPECT_EQ(retries(), round - 1) << "retried too early";
    loop_.Advance(1);
    EXPECT_EQ(retries(), round);
    ASSERT_TRUE(net::PumpUntil([&] { return server_.Requests() == requests + 1; }, 15000));
    // The next timer is armed only once this retry's fetch has failed. Advancing the clock before
    // that would use up time that no timer counts, and the next round would find its retry late.
    ASSERT_TRUE(net::PumpUntil([&] { return loader_->RetryPending(); }, 15000));
    EXPECT_EQ(view_.shown.size(), 1u);
  }

  // The server comes up: the next retry loads the list and the retries stop.
  server_.Route("/tv/tree.asp", Bytes("<!DOCTYPE html>"), 200, "text/html");
  loop_.Advance(kChannelListRetryMs);
  ASSERT_TRUE(Settle(2));
  EXPECT_FALSE(view_.shown[1].generated);
  EXPECT_EQ(view_.shown[1].content, server_.Url("/tv/tree.asp"));
  EXPECT_FALSE(loader_->RetryPending());
  // Covers the fetch's deadline as well as the retry, since both use this loop.
  EXPECT_EQ(loop_.ArmedTimerCount(), 0u);
}

TEST_F(ChannelListLoaderTest, AListThatTricklesInPastTheFetchDeadlineFailsAndIsRetried) {
  // A byte every few milliseconds of real time, for ever.
  testsupport::DripServer slow("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", "x");
  Make(slow.Url("/tv/tree.asp"));
  loader_->Load();
  // Makes sure that the head is out and the body has begun, because a deadline that passes earlier
  // is reported in other words.
  ASSERT_TRUE(testsupport::Eventually([&] { return slow.PiecesSent() >= 10; }));
  EXPECT_TRUE(view_.shown.empty());
  loop_.Advance(uint64_t{kChannelListTimeoutSeconds} * 1000);
  // Checked without Settle: the deadline fires inside Advance, and the failure page is shown from
  // there.
  ASSERT_EQ(view_.shown.size(), 1u);
  ASSERT_TRUE(view_.shown[0].generated);
  const std::string& page = view_.shown[0].content;
  EXPECT_NE(page.find("The server did not send the whole channel list within 20 seconds."),
            std::string::npos)
      << page;
  EXPECT_NE(page.find(slow.Url("/tv/tree.asp")), std::string::npos);
  EXPECT_TRUE(loader_->RetryPending());
  EXPECT_TRUE(testsupport::Eventually([&] { return slow.OpenConnections() == 0; }));

  loop_.Advance(kChannelListRetryMs);
  // The second connection is the retry's; the first was closed when its fetch was given up.
  EXPECT_TRUE(testsupport::Eventually([&] { return slow.Connections() == 2; }));
  EXPECT_FALSE(loader_->RetryPending()) << "the retry's fetch is under way";
}

TEST_F(ChannelListLoaderTest, AskedToReloadItShowsTheOutcomeAfreshAndDropsThePendingRetry) {
  // The interval is not the default, so the page's "every 5 seconds" must come from the loader's
  // own setting.
  Make(testsupport::LocalHttpServer::RefusedUrl(), 5000);
  loader_->Load();
  ASSERT_TRUE(Settle(1));
  EXPECT_NE(view_.shown[0].content.find("The server refused the connection."), std::string::npos);
  EXPECT_NE(view_.shown[0].content.find("every 5 seconds"), std::string::npos);
  ASSERT_TRUE(loader_->RetryPending());
  // Leaves 2000 ms of the first retry's 5000, so that an old timer and a new one would fall due at
  // different times.
  loop_.Advance(3000);

  loader_->Load();  // F5
  EXPECT_FALSE(loader_->RetryPending()) << "the pending retry is dropped";
  ASSERT_TRUE(Settle(2)) << "the same failure is shown again when asked for";
  EXPECT_TRUE(loader_->RetryPending());
  // The new retry counts from the reload, not from the first failure.
  const auto due = loop_.NextDue();
  ASSERT_TRUE(due);
  // NextDue is a point on the clock, not a time left. The reload came at 3000, so the retry is due
  // at 8000; had the first timer survived, this would be 5000.
  EXPECT_EQ(*due, 3000u + 5000u);
}

TEST_F(ChannelListLoaderTest, APageTheViewCannotShowCountsAsUnreachable) {
  server_.Route("/tv/tree.asp", Bytes("<!DOCTYPE html>"), 200, "text/html");
  Make(server_.Url("/tv/tree.asp"));
  // Not sent anywhere yet: a failure of another page is the view's own business.
  EXPECT_FALSE(loader_->OpenFailed("elsewhere"));
  EXPECT_TRUE(view_.shown.empty());

  loader_->Load();
  ASSERT_TRUE(Settle(1));
  ASSERT_FALSE(view_.shown[0].generated);
  // The result tells the caller who deals with the failure: true means that the loader has taken
  // it over and shown its own page, false that it is left to the view.
  EXPECT_TRUE(loader_->OpenFailed("Frame load interrupted"));
  ASSERT_EQ(view_.shown.size(), 2u);
  EXPECT_TRUE(view_.shown[1].generated);
  EXPECT_NE(view_.shown[1].content.find("The page could not be shown (Frame load interrupted)."),
            std::string::npos);
  EXPECT_TRUE(loader_->RetryPending());

  // Once the page has loaded, later failures inside the view are not the loader's.
  loop_.Advance(kChannelListRetryMs);
  // The first two entries are the page and its failure; the third is the retry sending the view to
  // the page again.
  ASSERT_TRUE(Settle(3));
  // From here on the loader no longer takes the view's failures as its own, so the next OpenFailed
  // returns false, shows nothing and arms no retry.
  loader_->OpenFinished();
  EXPECT_FALSE(loader_->OpenFailed("a link inside the page"));
  EXPECT_EQ(view_.shown.size(), 3u);
  EXPECT_FALSE(loader_->RetryPending());
}

TEST_F(ChannelListLoaderTest, AnAddressThatIsNoWebAddressGoesStraightToTheView) {
  Make("file:///srv/tv/tree.html");
  loader_->Load();
  // Open is called within Load itself, so there is nothing to wait for.
  ASSERT_EQ(view_.shown.size(), 1u);
  EXPECT_FALSE(view_.shown[0].generated);
  EXPECT_EQ(view_.shown[0].content, "file:///srv/tv/tree.html");
  EXPECT_EQ(server_.Requests(), 0);
}

TEST_F(ChannelListLoaderTest, ALoaderThatGoesLeavesNoTimerAndNoCallback) {
  Make(server_.Url("/tv/tree.asp"));
  loader_->Load();
  ASSERT_TRUE(Settle(1));
  ASSERT_TRUE(loader_->RetryPending());
  loop_.Advance(kChannelListRetryMs);  // a retry under way
  // Destroyed while its fetch is under way, when the retry timer has already fired and only the
  // fetch's deadline can still be armed.
  loader_.reset();
  EXPECT_EQ(loop_.ArmedTimerCount(), 0u);
  // The cancelled fetch ends without reaching the view: a later one, started
  // after it on the same server, gets through first.
  server_.Route("/tv/tree.asp", Bytes("<!DOCTYPE html>"), 200, "text/html");
  Make(server_.Url("/tv/tree.asp"));
  loader_->Load();
  ASSERT_TRUE(Settle(2));
  net::PumpUntil([] { return false; }, 0);
  // Entry 0 is the first loader's failure page and entry 1 the new loader's page. A third entry,
  // or a generated one in second place, would have come from the cancelled fetch.
  ASSERT_EQ(view_.shown.size(), 2u);
  EXPECT_FALSE(view_.shown[1].generated);
}

}  // namespace
}  // namespace player
