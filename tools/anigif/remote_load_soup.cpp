// Remote loads through the libsoup download service, pumping the GLib main
// context until the control reports the outcome. Linked into anigif-net only.
#include "tools/anigif/remote_load.h"

#include "platform/net/soup_download_service.h"
#include "platform/user/virtual_clock_loop.h"

namespace anigif_tool {

namespace {

// Longer than the download service's own 30 s timeout, so that one answers first.
constexpr int kRemoteWaitMs = 45000;

// Passes every event on to the next sink and notes how a remote load ended.
class RemoteRelay final : public anigif::ucAniGIFEvents {
 public:
  explicit RemoteRelay(anigif::ucAniGIFEvents* next) : next_(next) {}
  void Click() override {
    if (next_) next_->Click();
  }
  void MouseDown(int16_t& Button, int16_t& Shift, float& X, float& Y) override {
    if (next_) next_->MouseDown(Button, Shift, X, Y);
  }
  void MouseUp(int16_t& Button, int16_t& Shift, float& X, float& Y) override {
    if (next_) next_->MouseUp(Button, Shift, X, Y);
  }
  void MouseMove(int16_t& Button, int16_t& Shift, float& X, float& Y) override {
    if (next_) next_->MouseMove(Button, Shift, X, Y);
  }
  void LoopsEnded() override {
    if (next_) next_->LoopsEnded();
  }
  void FrameChanged(int32_t FrameIndex, bool& viaTimer) override {
    if (next_) next_->FrameChanged(FrameIndex, viaTimer);
  }
  void RemoteLoadComplete(float gifWidth, float gifHeight, bool& Cancel) override {
    completed = true;
    if (next_) next_->RemoteLoadComplete(gifWidth, gifHeight, Cancel);
  }
  void RemoteLoadFailure() override {
    failed = true;
    if (next_) next_->RemoteLoadFailure();
  }
  bool completed = false, failed = false;

 private:
  anigif::ucAniGIFEvents* next_;
};

// Loads the address through the control's remote load, pumping the GLib main
// context (where the download service runs) until the control reports the outcome.
LoadResult LoadAddress(anigif::ucAniGIF& control, headless::HeadlessHost& host,
                       anigif::ucAniGIFEvents* events, const std::string& address) {
  RemoteRelay relay(events);
  control.SetEvents(&relay);
  control.LoadAnimatedGIF_Remote(address);
  // The control loads the stream inside the completion, right after RemoteLoadComplete.
  const bool answered =
      net::PumpUntil([&] { return relay.completed || relay.failed; }, kRemoteWaitMs);
  control.SetEvents(events);

  LoadResult result;
  if (!answered) {
    host.CancelAsyncRead("remoteGIF");
    result.outcome = LoadOutcome::DownloadFailed;
    result.reason =
        "no answer from " + address + " in " + std::to_string(kRemoteWaitMs / 1000) + " s";
  } else if (relay.failed) {
    result.outcome = LoadOutcome::DownloadFailed;
    result.reason = "cannot load " + address +
                    ": RemoteLoadFailure (the download failed, or it is no GIF stream of at "
                    "least 15 bytes)";
  } else if (control.FrameCount() == 0) {
    result.outcome = LoadOutcome::Refused;
    result.reason = RefusedReason(address);
  } else {
    result.outcome = LoadOutcome::Loaded;
  }
  return result;
}

}  // namespace

bool LoadsRemoteAddresses() {
  return true;
}

LoadResult LoadRemote(anigif::ucAniGIF& control, headless::HeadlessHost& host,
                      anigif::ucAniGIFEvents* events, const std::string& address,
                      std::unique_ptr<host::DownloadService>& service) {
  if (!service) {
    service = std::make_unique<net::SoupDownloadService>();
    host.SetDownloadService(service.get());
  }
  return LoadAddress(control, host, events, address);
}

// A designer's control keeps the stream in GifBuffer.
bool DownloadBytes(const std::string& address, std::vector<uint8_t>& out, std::string& reason) {
  user::VirtualClockLoop loop;
  net::SoupDownloadService downloads;  // outlives the host, which cancels its downloads
  headless::HeadlessHost host(loop, 1, 1);
  host.SetUserMode(false);
  host.SetDownloadService(&downloads);
  anigif::ucAniGIF control(host, nullptr);
  const LoadResult loaded = LoadAddress(control, host, nullptr, address);
  if (loaded.outcome == LoadOutcome::DownloadFailed) {
    reason = loaded.reason;
    return false;
  }
  // A stream that does not load is released with the failed load: no bytes.
  out = control.Buffer().storage();
  return true;
}

}  // namespace anigif_tool
