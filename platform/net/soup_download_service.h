#pragma once
// The host's download service over libsoup 3: asynchronous HTTP and HTTPS on
// the thread's GLib main context, so progress and completion arrive on the
// loop thread between other callbacks. Downloads are bounded: a response that
// announces or reaches more than the limit is cancelled and reported as a
// failure, never held in memory whole.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/host/async_read.h"

namespace net {

inline constexpr int64_t kMaxDownloadBytes = int64_t{64} << 20;  // 64 MiB

class SoupDownloadService final : public host::DownloadService {
 public:
  explicit SoupDownloadService(int64_t maxBytes = kMaxDownloadBytes);
  ~SoupDownloadService() override;
  SoupDownloadService(const SoupDownloadService&) = delete;
  SoupDownloadService& operator=(const SoupDownloadService&) = delete;

  // Refuses (throws vb::RuntimeError) an address that is not http or https.
  // The cache option is accepted; nothing is cached, so it never applies.
  void AsyncRead(host::AsyncReadSink& sink, const std::string& target, host::AsyncReadType type,
                 const std::string& propertyName, uint32_t options) override;
  void CancelAsyncRead(host::AsyncReadSink& sink, const std::string& propertyName) override;
  void CancelAll(host::AsyncReadSink& sink) override;

  size_t ActiveCount() const;
  // Largest number of bytes held for one download so far (for the memory bound test).
  int64_t PeakHeldBytes() const;

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Iterates the thread's default GLib main context until done() holds or
// timeoutMs of real time pass. Returns done().
bool PumpUntil(const std::function<bool()>& done, int timeoutMs);

}  // namespace net
