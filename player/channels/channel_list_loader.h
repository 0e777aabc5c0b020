#pragma once
// Loads the channel list into the web view: a page goes to the view as it is,
// a playlist becomes the channel page Velmora writes, and a list that cannot be
// loaded shows a page saying so while the loader tries again on a window timer
// every retry interval until it loads.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/user/user.h"
#include "player/channels/channel_list_fetch.h"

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

  bool RetryPending() const { return retryArmed_; }
  // The name the playlist shown gives the channel at that address, empty
  // when no playlist is shown or it has no entry there.
  std::string ChannelName(const std::string& address) const;
  const std::string& address() const { return address_; }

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
  void Emit(std::string_view event, std::string_view value) const;

  ChannelListFetcher& fetcher_;
  ChannelListView& view_;
  std::string address_;
  unsigned retryMs_;
  user::HWND window_ = nullptr;  // the retry timer's window, owned
  bool retryArmed_ = false;
  bool opening_ = false;
  bool showingFailure_ = false;  // the view shows the failure page with shownFailure_
  std::string shownFailure_;
  std::unordered_map<std::string, std::string>
      names_;  // address -> name, of the playlist shown     // Open was called and the view has not
               // finished or failed yet
};

// The retry interval: 15 s; a test run (VELMORA_TEST_STATUS=1) may shorten it
// through VELMORA_CHANNEL_LIST_RETRY_MS.
unsigned ChannelListRetryMs();

}  // namespace player
