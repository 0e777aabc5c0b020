/*
 * Takes one channel-list address through fetching, telling playlist from page, and display. Load
 * and the retry timer both go through Start; the answer reaches Fetched, which turns a playlist
 * into a generated page and a channel model, or hands the address to the view as a page whose
 * links come later. Failed fetches and failed opens meet in ShowFailure, whose timer leads back to
 * Start. What the view was last handed decides whether new links or favourites change anything at
 * once.
 */
#include "player/channels/channel_list_loader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "player/channels/channel_page.h"
#include "player/channels/m3u_playlist.h"
#include "player/channels/unreachable_page.h"
#include "player/test_status.h"

namespace player {

namespace {

bool IsHttp(std::string_view address) {
  auto starts = [&](std::string_view prefix) {
    return address.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), address.begin(), [](char a, char b) {
             return a == std::tolower(static_cast<unsigned char>(b));
           });
  };
  return starts("http://") || starts("https://");
}

// Runs a step of the loader from a loop callback: nothing is thrown past it.
template <typename Step>
void Guarded(const char* where, Step step) {
  try {
    step();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmora: %s: %s\n", where, e.what());
  } catch (...) {
    std::fprintf(stderr, "velmora: %s: unknown failure\n", where);
  }
}

}  // namespace

// An interval of 0 ms becomes 1. The fetcher and view are held by reference and must outlive the
// loader.
ChannelListLoader::ChannelListLoader(user::MessageLoop& loop, ChannelListFetcher& fetcher,
                                     ChannelListView& view, std::string address, unsigned retryMs)
    : fetcher_(fetcher),
      view_(view),
      address_(std::move(address)),
      retryMs_(retryMs == 0 ? 1 : retryMs),
      window_(user::CreateWindowHandle(loop)) {}

ChannelListLoader::~ChannelListLoader() {
  // The fetch callback holds a bare pointer to this loader, so the fetch is dropped while the
  // object is still whole.
  fetcher_.Cancel();
  // Drops the retry timer with the window.
  user::DestroyWindowHandle(window_);
}

void ChannelListLoader::Load() {
  // Asked for: the outcome shows afresh even when it is the same failure.
  showingFailure_ = false;
  Start();
}

// Unlike Load, leaves showingFailure_ alone, so a retry that fails with the same words keeps the
// page on screen.
void ChannelListLoader::Start() {
  user::KillTimer(window_, TimerId());
  retryArmed_ = false;
  opening_ = false;
  if (!IsHttp(address_)) {
    // Nothing to look at first: the view loads it as any address.
    fetcher_.Cancel();
    OpenPage();
    return;
  }
  fetcher_.Fetch(address_, [this](const ChannelListResponse& response) {
    Guarded("channel list", [&] { Fetched(response); });
  });
}

void ChannelListLoader::Fetched(const ChannelListResponse& response) {
  if (!response.ok) return ShowFailure(response.failure);
  Emit("channel-list-fetched", std::to_string(response.body.size()));
  if (IsM3uResponse(response.contentType, response.address, response.body)) {
    playlist_ = ParseM3u(response.body, response.address);
    playlistAddress_ = response.address;
    Emit("channel-list-playlist", std::to_string(playlist_.entries.size()));
    showingFailure_ = false;
    ShowPlaylist();
    SetModel(ModelFromPlaylist(playlist_));
    return;
  }
  OpenPage();
}

void ChannelListLoader::OpenPage() {
  // Set before the view is called, so a failure reported from inside Open already counts as this
  // one's.
  opening_ = true;
  showingFailure_ = false;
  shown_ = Shown::kPage;
  playlist_ = {};
  Emit("channel-list-page", address_);
  view_.Open(address_);
  // Its channels come with its links, once it has loaded.
  SetModel({});
}

void ChannelListLoader::ShowPlaylist() {
  shown_ = Shown::kPlaylist;
  view_.ShowGeneratedPage(ChannelPageHtml(playlist_, favourites_), playlistAddress_);
}

void ChannelListLoader::SetModel(ChannelModel model) {
  model_ = std::move(model);
  if (ModelChanged) {
    // A copy is called, so a handler may replace or clear ModelChanged without destroying the
    // function it runs in.
    auto handler = ModelChanged;
    handler();
  }
}

void ChannelListLoader::SetPageLinks(std::vector<PageLink> links) {
  if (shown_ != Shown::kPage) return;
  SetModel(ModelFromPageLinks(links));
}

void ChannelListLoader::SetFavourites(std::set<std::string> addresses) {
  if (addresses == favourites_) return;
  favourites_ = std::move(addresses);
  // With anything else on show the set is only stored, and the next playlist page picks it up.
  if (shown_ == Shown::kPlaylist) ShowPlaylist();
}

std::string ChannelListLoader::ChannelName(const std::string& address) const {
  const auto at = model_.IndexOfAddress(address);
  return at ? model_.channels()[*at].name : std::string();
}

bool ChannelListLoader::OpenFailed(const std::string& why) {
  if (!opening_) return false;  // a page the user went to inside the view: its own business
  opening_ = false;
  ShowFailure("The page could not be shown (" + why + ").");
  return true;
}

void ChannelListLoader::OpenFinished() {
  opening_ = false;
}

void ChannelListLoader::ShowFailure(const std::string& why) {
  Emit("channel-list-failed", why);
  // The same words again are not shown afresh: the page would flicker each retry.
  if (!showingFailure_ || why != shownFailure_) {
    // Rounded up to whole seconds: 15000 ms gives 15, 1500 gives 2, and 1 gives 1 rather than 0.
    const unsigned seconds = (retryMs_ + 999) / 1000;
    view_.ShowGeneratedPage(UnreachablePageHtml(why, address_, seconds), "");
    shown_ = Shown::kFailure;
    showingFailure_ = true;
    shownFailure_ = why;
  }
  // Armed even when the page is left as it is: OnRetryTimer killed the timer that led here, so
  // retries would otherwise stop.
  user::SetTimer(window_, TimerId(), retryMs_, &OnRetryTimer);
  retryArmed_ = true;
}

void ChannelListLoader::OnRetryTimer(user::HWND window, user::UINT, user::UINT_PTR id,
                                     user::DWORD) {
  // Timers are periodic: one retry per failure, so it is killed first.
  user::KillTimer(window, id);
  auto* self = reinterpret_cast<ChannelListLoader*>(id);
  Guarded("channel list retry", [&] {
    self->retryArmed_ = false;
    self->Emit("channel-list-retry", self->address_);
    self->Start();
  });
}

void ChannelListLoader::Emit(std::string_view event, std::string_view value) const {
  if (Trace) Trace(event, value);
}

unsigned ChannelListRetryMs() {
  if (!TestStatus::Get().enabled()) return kChannelListRetryMs;
  const char* value = std::getenv("VELMORA_CHANNEL_LIST_RETRY_MS");
  if (value == nullptr || *value == '\0') return kChannelListRetryMs;
  char* end = nullptr;
  const unsigned long ms = std::strtoul(value, &end, 10);
  // Trailing text, 0 and values above 15000 give the default: "2000" is taken, "2s" is not. The
  // bound also makes the cast to unsigned lossless.
  if (*end != '\0' || ms == 0 || ms > kChannelListRetryMs) return kChannelListRetryMs;
  return static_cast<unsigned>(ms);
}

}  // namespace player
