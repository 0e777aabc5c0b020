#pragma once
// Fetching the channel list over HTTP before the web view sees it, so the
// window can tell a playlist from a page and say in words why a list cannot be
// loaded. libsoup on the thread's GLib main context: the result arrives on the
// loop thread, never from inside Fetch.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/user/user.h"

namespace player {

struct ChannelListResponse {
  bool ok = false;
  std::string failure;      // what went wrong, in words, when !ok
  std::string address;      // where the content came from, after redirects
  std::string contentType;  // as the server sent it
  std::string body;
};

class ChannelListFetcher {
 public:
  using Done = std::function<void(const ChannelListResponse&)>;
  virtual ~ChannelListFetcher() = default;
  // One fetch at a time: a new one cancels the one before, whose done never runs.
  virtual void Fetch(const std::string& address, Done done) = 0;
  virtual void Cancel() = 0;
};

// The whole fetch, headers and body, has this long: a server that sends a byte
// now and then is given up on too.
inline constexpr unsigned kChannelListTimeoutSeconds = 20;
// A channel list beyond this size is refused rather than held in memory.
inline constexpr std::size_t kMaxChannelListBytes = std::size_t{32} << 20;

class SoupChannelListFetcher final : public ChannelListFetcher {
 public:
  // The deadline is a window timer of `loop` (at least a second); the loop must outlive the
  // fetcher.
  explicit SoupChannelListFetcher(user::MessageLoop& loop,
                                  unsigned timeoutSeconds = kChannelListTimeoutSeconds,
                                  std::size_t maxBytes = kMaxChannelListBytes);
  ~SoupChannelListFetcher() override;
  SoupChannelListFetcher(const SoupChannelListFetcher&) = delete;
  SoupChannelListFetcher& operator=(const SoupChannelListFetcher&) = delete;

  // Only http and https addresses; any other gives a failure (also later).
  void Fetch(const std::string& address, Done done) override;
  void Cancel() override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace player
