// LoadAnimatedGIF_Remote against a real HTTP server on 127.0.0.1: the size and
// signature tests on the downloaded bytes, RemoteLoadComplete with the size in
// the container's units and its Cancel, RemoteLoadFailure for everything that
// fails, and a control that keeps its GIF whenever no new stream loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/soup_download_service.h"
#include "platform/store/property_bag.h"
#include "surface_gifs.h"
#include "surface_rig.h"
#include "tests/support/gif_builder.h"
#include "tests/support/local_http_server.h"

namespace anigif::surfacetest {
namespace {

constexpr int kWaitMs = 10000;

class RemoteLoad : public SurfaceTest {
 protected:
  RemoteLoad() { host.SetDownloadService(&service); }
  ~RemoteLoad() override { host.SetDownloadService(nullptr); }

  // Starts the download and serves it until an event reports its outcome.
  void LoadRemote(const std::string& url) {
    control->LoadAnimatedGIF_Remote(url);
    ASSERT_TRUE(net::PumpUntil([&] { return log.RemoteOutcome(); }, kWaitMs))
        << "no outcome for " << url;
  }
  // Lets anything still under way arrive (nothing should).
  static void Settle() {
    net::PumpUntil([] { return false; }, 50);
  }

  testsupport::LocalHttpServer server;
  net::SoupDownloadService service;
};

TEST_F(RemoteLoad, AGoodGifLoadsAfterRemoteLoadCompleteWithItsSizeInTwips) {
  server.Route("/logo.gif", testsupport::PlayerLogoGif(), 200, "image/gif");
  int32_t framesDuringTheEvent = -1;
  log.onRemoteLoadComplete = [&](float, float) { framesDuringTheEvent = control->FrameCount(); };
  LoadRemote(server.Url("/logo.gif"));
  ASSERT_EQ(log.RemoteCompletes().size(), 1u);
  EXPECT_FLOAT_EQ(log.RemoteCompletes()[0].first, 8985.0f);   // 599 px at 15 twips per pixel
  EXPECT_FLOAT_EQ(log.RemoteCompletes()[0].second, 6960.0f);  // 464 px
  EXPECT_EQ(log.RemoteFailures(), 0);
  EXPECT_EQ(framesDuringTheEvent, 0);  // the event comes before the load
  EXPECT_EQ(control->FrameCount(), testsupport::LogoLayout::kFrames);
  EXPECT_EQ(control->ImageInfo().Width, 599);
  EXPECT_EQ(control->ImageInfo().Height, 464);
  // Stretch mode 1: the control is fitted to the image after the load.
  ASSERT_FALSE(host.ExtentRequests().empty());
  loop.Advance(20);  // the deferred build; then the animation plays
  EXPECT_EQ(control->Action(), 1);
  Settle();
  EXPECT_EQ(log.RemoteCompletes().size(), 1u);
  EXPECT_EQ(service.ActiveCount(), 0u);
}

struct BodyCase {
  const char* name;
  std::vector<uint8_t> body;
  bool passes;  // RemoteLoadComplete rather than RemoteLoadFailure
  bool loads;
};

void PrintTo(const BodyCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<uint8_t> Signed(std::string_view signature, size_t total) {
  // Made at its full size first: growing a copy of the signature makes g++ 12
  // at -O3 warn falsely about copying past it (-Warray-bounds).
  std::vector<uint8_t> v(total, 0);
  std::copy_n(signature.begin(), std::min(total, signature.size()), v.begin());
  return v;
}

class RemoteBody : public RemoteLoad, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(RemoteBody, IsTestedForSizeAndSignature) {
  const BodyCase& c = GetParam();
  server.Route("/x", c.body);
  LoadRemote(server.Url("/x"));
  Settle();
  EXPECT_EQ(log.RemoteCompletes().size(), c.passes ? 1u : 0u);
  EXPECT_EQ(log.RemoteFailures(), c.passes ? 0 : 1);
  EXPECT_EQ(control->FrameCount() != 0, c.loads);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, RemoteBody,
    ::testing::Values(
        BodyCase{"gif89a", SolidGif(30, 20, 2), true, true},
        BodyCase{"upper_case_GIF89A", SolidGif(30, 20, 2, {}, 10, "GIF89A"), true, true},
        BodyCase{"mixed_case_gIf87A", SolidGif(30, 20, 2, {}, 10, "gIf87A"), true, true},
        BodyCase{"png", TinyPng(), false, false},
        BodyCase{"gif88a", SolidGif(30, 20, 2, {}, 10, "GIF88a"), false, false},
        BodyCase{"fourteen_bytes", Signed("GIF89a", 14), false, false},
        // Long enough and signed: it passes, then fails to load, unreported.
        BodyCase{"fifteen_bytes", Signed("GIF89a", 15), true, false},
        BodyCase{"empty", {}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteLoad, HttpErrorsAndRefusedConnectionsRaiseRemoteLoadFailure) {
  DesignMode();
  ASSERT_TRUE(Load(SolidGif(20, 10, 2)));
  const Snapshot before = Take(*control);
  server.Route("/gone.gif", SolidGif(30, 20, 2), 404);
  server.Route("/broken.gif", SolidGif(30, 20, 2), 500);
  for (const std::string& url :
       {server.Url("/gone.gif"), server.Url("/broken.gif"), server.Url("/never-routed.gif"),
        testsupport::LocalHttpServer::RefusedUrl()}) {
    SCOPED_TRACE(url);
    log.Clear();
    LoadRemote(url);
    Settle();
    EXPECT_EQ(log.RemoteFailures(), 1);
    EXPECT_TRUE(log.RemoteCompletes().empty());
    EXPECT_EQ(Take(*control), before);
  }
  EXPECT_EQ(service.ActiveCount(), 0u);
}

TEST_F(RemoteLoad, CancelKeepsThePreviousAnimationAndItsStoredStream) {
  DesignMode();
  const auto previous = SolidGif(20, 10, 2);
  ASSERT_TRUE(Load(previous));
  const Snapshot before = Take(*control);
  const uint32_t shown = CentrePixel();
  server.Route("/other.gif", SolidGif(30, 20, 3));
  log.cancelRemoteLoad = true;
  LoadRemote(server.Url("/other.gif"));
  Settle();
  ASSERT_EQ(log.RemoteCompletes().size(), 1u);
  EXPECT_FLOAT_EQ(log.RemoteCompletes()[0].first, 450.0f);
  EXPECT_FLOAT_EQ(log.RemoteCompletes()[0].second, 300.0f);
  EXPECT_EQ(log.RemoteFailures(), 0);
  EXPECT_EQ(Take(*control), before);
  EXPECT_EQ(CentrePixel(), shown);
  // A designer saving now still stores the GIF on screen.
  store::PropertyBag bag;
  control->OnWriteProperties(bag);
  EXPECT_EQ(store::CByteArray(bag.ReadProperty("GIF", store::Empty{})).storage(), previous);
}

TEST_F(RemoteLoad, AnEmptyAddressDoesNothing) {
  ASSERT_TRUE(Load(SolidGif(20, 10, 2)));
  const Snapshot before = Take(*control);
  control->LoadAnimatedGIF_Remote("");
  Settle();
  EXPECT_EQ(log.RemoteFailures(), 0);
  EXPECT_TRUE(log.RemoteCompletes().empty());
  EXPECT_EQ(server.Requests(), 0);
  EXPECT_EQ(service.ActiveCount(), 0u);
  EXPECT_EQ(Take(*control), before);
}

TEST_F(RemoteLoad, ARefusedRequestRaisesRemoteLoadFailureDuringTheCall) {
  host.SetDownloadService(nullptr);  // a host that cannot download
  control->LoadAnimatedGIF_Remote(server.Url("/a.gif"));
  EXPECT_EQ(log.RemoteFailures(), 1);
  control->LoadAnimatedGIF_Remote("gopher://127.0.0.1/a.gif");  // refused by the service
  host.SetDownloadService(&service);
  control->LoadAnimatedGIF_Remote("gopher://127.0.0.1/a.gif");
  EXPECT_EQ(log.RemoteFailures(), 3);
  EXPECT_TRUE(log.RemoteCompletes().empty());
}

TEST_F(RemoteLoad, AnOversizedBodyFailsWithoutBeingHeldWhole) {
  constexpr int64_t kLimit = 1 << 20;
  net::SoupDownloadService small(kLimit);
  host.SetDownloadService(&small);
  DesignMode();
  ASSERT_TRUE(Load(SolidGif(20, 10, 2)));
  const Snapshot before = Take(*control);
  // A GIF header followed by far more than the limit, once with its length
  // announced and once streamed without one.
  std::vector<uint8_t> announced = SolidGif(20, 10, 2);
  announced.resize(kLimit + 1, 0);
  server.Route("/announced.gif", announced);
  server.StreamRoute("/streamed.gif", 16 * kLimit, 'G');
  for (const char* path : {"/announced.gif", "/streamed.gif"}) {
    SCOPED_TRACE(path);
    log.Clear();
    LoadRemote(server.Url(path));
    Settle();
    EXPECT_EQ(log.RemoteFailures(), 1);
    EXPECT_TRUE(log.RemoteCompletes().empty());
    EXPECT_EQ(Take(*control), before);
  }
  EXPECT_LE(small.PeakHeldBytes(), kLimit);
  host.SetDownloadService(&service);
}

TEST_F(RemoteLoad, AHandlerMayDestroyTheControlInRemoteLoadComplete) {
  server.Route("/a.gif", SolidGif(30, 20, 2));
  log.onRemoteLoadComplete = [&](float, float) { control.reset(); };
  LoadRemote(server.Url("/a.gif"));
  Settle();
  EXPECT_EQ(control, nullptr);
  EXPECT_EQ(log.RemoteCompletes().size(), 1u);
}

// ---- The completion handler on its own, with the download's description as given ----

host::AsyncProperty Completed(const std::vector<uint8_t>& data, int64_t total) {
  host::AsyncProperty p;
  p.StatusCode = 200;
  p.PropertyName = "remoteGIF";
  p.BytesMax = total;
  p.BytesRead = static_cast<int64_t>(data.size());
  p.Value = vb::ByteArray::FromBytes(0, data.data(), data.size());
  return p;
}

TEST_F(RemoteLoad, DataShorterThanTheReportedTotalIsNeverReadPast) {
  DesignMode();
  const auto gif = SolidGif(30, 20, 2);
  // The whole stream arrived; the total claims more. Only the bytes received are taken.
  host::AsyncProperty p = Completed(gif, static_cast<int64_t>(gif.size()) + 5000);
  control->OnAsyncReadComplete(p);
  EXPECT_EQ(log.RemoteCompletes().size(), 1u);
  EXPECT_EQ(BufferBytes(*control), gif);
  EXPECT_EQ(control->FrameCount(), 2);

  // Too few bytes for the size and signature tests, whatever the total says.
  log.Clear();
  const Snapshot before = Take(*control);
  host::AsyncProperty shortData = Completed(Signed("GIF89a", 10), 1000);
  control->OnAsyncReadComplete(shortData);
  EXPECT_EQ(log.RemoteFailures(), 1);
  EXPECT_TRUE(log.RemoteCompletes().empty());
  EXPECT_EQ(Take(*control), before);

  // No data at all with a total of a whole GIF.
  log.Clear();
  host::AsyncProperty none = Completed({}, static_cast<int64_t>(gif.size()));
  control->OnAsyncReadComplete(none);
  EXPECT_EQ(log.RemoteFailures(), 1);
  EXPECT_EQ(Take(*control), before);
}

TEST_F(RemoteLoad, OnlyTheReportedTotalIsTakenFromLongerData) {
  DesignMode();
  const auto gif = SolidGif(30, 20, 2);
  std::vector<uint8_t> longer = gif;
  longer.insert(longer.end(), 300, 0xEE);
  host::AsyncProperty p = Completed(longer, static_cast<int64_t>(gif.size()));
  control->OnAsyncReadComplete(p);
  EXPECT_EQ(BufferBytes(*control), gif);
}

TEST_F(RemoteLoad, ATotalReportedAsZeroFails) {
  host::AsyncProperty p = Completed(SolidGif(30, 20, 2), 0);
  control->OnAsyncReadComplete(p);
  EXPECT_EQ(log.RemoteFailures(), 1);
  EXPECT_EQ(control->FrameCount(), 0);
}

TEST_F(RemoteLoad, AFailedDownloadLeavesAPendingDeferredBuildItsStream) {
  // At run time frames 2 and up are built about 20 ms after the load, from
  // the stream in GifBuffer. A download that fails meanwhile must not take it away.
  ASSERT_TRUE(Load(SolidGif(20, 10, 4)));
  ASSERT_EQ(control->BuiltFrames(), 1);
  const auto pending = control->Buffer().storage();
  for (const auto& body : {TinyPng(), Signed("GIF89a", 14)}) {
    host::AsyncProperty p = Completed(body, static_cast<int64_t>(body.size()));
    control->OnAsyncReadComplete(p);
  }
  log.cancelRemoteLoad = true;
  const auto other = SolidGif(30, 20, 2);
  host::AsyncProperty cancelled = Completed(other, static_cast<int64_t>(other.size()));
  control->OnAsyncReadComplete(cancelled);
  EXPECT_EQ(log.RemoteFailures(), 2);
  EXPECT_EQ(log.RemoteCompletes().size(), 1u);
  EXPECT_EQ(control->Buffer().storage(), pending);
  loop.Advance(20);
  EXPECT_EQ(control->BuiltFrames(), 4);
  EXPECT_EQ(control->Action(), 1);
  EXPECT_EQ(CentrePixel(), SolidColor(1));
}

TEST_F(RemoteLoad, AnErrorStatusCancelsTheDownloadAndFails) {
  server.Route("/a.gif", SolidGif(30, 20, 2));
  control->LoadAnimatedGIF_Remote(server.Url("/a.gif"));
  ASSERT_EQ(service.ActiveCount(), 1u);
  host::AsyncProperty p;
  p.PropertyName = "remoteGIF";
  p.StatusCode = 200;
  control->OnAsyncReadProgress(p);  // progress of a running download: nothing
  EXPECT_EQ(log.RemoteFailures(), 0);
  EXPECT_EQ(service.ActiveCount(), 1u);
  p.StatusCode = 0;
  control->OnAsyncReadProgress(p);
  EXPECT_EQ(log.RemoteFailures(), 1);
  EXPECT_EQ(service.ActiveCount(), 0u);  // cancelled by its property name
  Settle();
  EXPECT_TRUE(log.RemoteCompletes().empty());
  EXPECT_EQ(control->FrameCount(), 0);
}

}  // namespace
}  // namespace anigif::surfacetest
