#pragma once
// A channel's logo for the banner: fetched over http or https, at most
// kMaxLogoBytes, decoded by GdkPixbuf, delivered on the loop thread. One at a time: a new fetch or
// the fetcher's end cancels the one before, whose result is then never delivered.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include <cstddef>
#include <functional>
#include <string>

namespace player {

inline constexpr std::size_t kMaxLogoBytes = 512 * 1024;

class LogoFetch {
 public:
  LogoFetch();
  ~LogoFetch();
  LogoFetch(const LogoFetch&) = delete;
  LogoFetch& operator=(const LogoFetch&) = delete;

  // done gets the picture (borrowed for the call), or is never called when
  // the logo cannot be had.
  void Fetch(const std::string& address, std::function<void(GdkPixbuf*)> done);
  void Cancel();

  struct Pending;

 private:
  void* session_;  // SoupSession, kept for the connections it reuses
  Pending* pending_ = nullptr;
};

}  // namespace player
