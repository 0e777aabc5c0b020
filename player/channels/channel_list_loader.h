#pragma once
// Loads the channel list into the web view: a page goes to the view as it is,
// a playlist becomes the channel page Velmora writes, and a list that cannot be
// loaded shows a page saying so while the loader tries again on a window timer
// every retry interval until it loads.
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/user/user.h"
#include "player/channels/channel_list_fetch.h"
#include "player/channels/channel_model.h"
#include "player/channels/m3u_playlist.h"

namespace player {

inline constexpr unsigned kChannelListRetryMs = 15000;

// Where the loader puts what it loaded.
class ChannelListView {
 public:
  virtual ~ChannelListView() = default;
  // A page written by Velmora; no script of it may run. baseAddress: the
  // address it stands for (empty for none).
  virtual void ShowGeneratedPage(const std::string& html, const std::string& baseAddress) = 0;
  // The web view loads the address itself.
  virtual void Open(const std::string& address) = 0;
};

class ChannelListLoader {
 public:
  ChannelListLoader(user::MessageLoop& loop, ChannelListFetcher& fetcher, ChannelListView& view,
                    std::string address, unsigned retryMs = kChannelListRetryMs);
  ~ChannelListLoader();
  ChannelListLoader(const ChannelListLoader&) = delete;
  ChannelListLoader& operator=(const ChannelListLoader&) = delete;

  // Loads the channel list afresh: what is under way is dropped, a pending retry too.
  void Load();
  // The web view could not show the address it was sent to by Open: the
  // failure page, and retries, as for a failed fetch. False (nothing done)
  // for a failure of any other page.
  bool OpenFailed(const std::string& why);
  // The web view shows the page it was sent to by Open.
  void OpenFinished();
  // Open was called and the view has neither finished nor failed since.
  bool Opening() const { return opening_; }

  bool RetryPending() const { return retryArmed_; }

  // The channels of the list shown: a playlist's entries, or the stream links
  // of a page once SetPageLinks hands them over (empty until then). A failure
  // page leaves the last list's channels, to zap through while it retries.
  const ChannelModel& Model() const { return model_; }
  // The stream links of the page the view was sent to by Open, read from it
  // once it loaded. Ignored while the view shows anything else: a playlist's
  // channel page, or the failure page.
  void SetPageLinks(std::vector<PageLink> links);
  // The favourite channels' addresses: a playlist's channel page is written
  // again with them first when they change.
  void SetFavourites(std::set<std::string> addresses);
  // The name the list gives the channel at that address, empty when it has
  // no channel there.
  std::string ChannelName(const std::string& address) const;
  const std::string& address() const { return address_; }

  // Model() changed: another list, the same list loaded again, a page's links.
  std::function<void()> ModelChanged;

  // What the loader did: "channel-list-fetched BYTES" (the list came),
  // "channel-list-page ADDRESS" (handed to the view),
  // "channel-list-playlist N" (entries shown), "channel-list-failed WHY",
  // "channel-list-retry ADDRESS".
  std::function<void(std::string_view event, std::string_view value)> Trace;

 private:
  static void OnRetryTimer(user::HWND window, user::UINT message, user::UINT_PTR id,
                           user::DWORD time);
  // The timer is known by the loader's address, so its callback finds the loader.
  user::UINT_PTR TimerId() const { return reinterpret_cast<user::UINT_PTR>(this); }
  void Start();
  void Fetched(const ChannelListResponse& response);
  void ShowFailure(const std::string& why);
  void ShowPlaylist();
  void OpenPage();
  void SetModel(ChannelModel model);
  void Emit(std::string_view event, std::string_view value) const;

  // What the view was last handed.
  enum class Shown { kNothing, kPlaylist, kPage, kFailure };

  ChannelListFetcher& fetcher_;
  ChannelListView& view_;
  std::string address_;
  unsigned retryMs_;
  user::HWND window_ = nullptr;  // the retry timer's window, owned
  bool retryArmed_ = false;
  bool opening_ = false;         // Open was called and the view has not finished or failed yet
  bool showingFailure_ = false;  // the view shows the failure page with shownFailure_
  std::string shownFailure_;
  Shown shown_ = Shown::kNothing;
  // The playlist shown and where it came from, to write its page again.
  Playlist playlist_;
  std::string playlistAddress_;
  std::set<std::string> favourites_;
  ChannelModel model_;
};

// The retry interval: 15 s; a test run (VELMORA_TEST_STATUS=1) may shorten it
// through VELMORA_CHANNEL_LIST_RETRY_MS.
unsigned ChannelListRetryMs();

}  // namespace player
