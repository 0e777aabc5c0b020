/*
 * Runs downloads against a local HTTP server and checks what the service reports to a recording
 * sink. A typical test routes a body, starts AsyncRead, then lets net::PumpUntil run until the
 * sink shows an outcome or the time is up, since results arrive later through the callbacks. A
 * completion carries the body; a failure shows as a progress call with status 0 and no completion.
 * The size limit, cancelling, refused addresses and destruction in mid-download are tested on the
 * same pattern.
 */
#include "platform/net/soup_download_service.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/runtime_error.h"
#include "tests/support/local_http_server.h"

namespace {

struct RecordingSink : host::AsyncReadSink {
  std::vector<int32_t> progress;
  int completes = 0;
  host::AsyncProperty last;
  void OnAsyncReadProgress(host::AsyncProperty& p) override {
    progress.push_back(p.StatusCode);
    // Copied, since p is the caller's object and the sink is read after the callback has returned.
    last = p;
  }
  void OnAsyncReadComplete(host::AsyncProperty& p) override {
    ++completes;
    // Moves the body out instead of copying it, which leaves the caller's p in a moved-from state.
    last = std::move(p);
  }
  // Judges by the latest status only: 200 followed by 0 counts as failed, while an empty list
  // means nothing has been reported yet, so the wait goes on.
  bool Failed() const { return !progress.empty() && progress.back() == 0; }
};

constexpr int kWaitMs = 10000;

std::vector<uint8_t> Bytes(size_t n) {
  std::vector<uint8_t> v(n);
  // Bytes(3) gives 3, 10, 17. As 7 is odd, all 256 values occur before the pattern repeats, so
  // data shifted by anything but a multiple of 256 shows in a comparison.
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 3);
  return v;
}

TEST(SoupDownloadService, CompletesWithTheWholeBodyAndItsSize) {
  testsupport::LocalHttpServer server;
  const auto body = Bytes(300000);
  server.Route("/a.gif", body);
  net::SoupDownloadService service;
  RecordingSink sink;
  service.AsyncRead(sink, server.Url("/a.gif"), host::AsyncReadType::ByteArray, "remoteGIF",
                    host::vbAsyncReadGetFromCacheIfNetFail);
  ASSERT_TRUE(net::PumpUntil([&] { return sink.completes > 0 || sink.Failed(); }, kWaitMs));
  ASSERT_EQ(sink.completes, 1);
  EXPECT_EQ(sink.last.PropertyName, "remoteGIF");
  EXPECT_EQ(sink.last.BytesMax, static_cast<int64_t>(body.size()));
  EXPECT_EQ(sink.last.Value.storage(), body);
  EXPECT_EQ(sink.last.Value.LBound(), 0);
  ASSERT_FALSE(sink.progress.empty());
  EXPECT_EQ(sink.progress.front(), 200);
  EXPECT_EQ(service.ActiveCount(), 0u);
}

TEST(SoupDownloadService, ErrorsReportStatusZeroAndNoCompletion) {
  testsupport::LocalHttpServer server;
  server.Route("/gone", Bytes(10), 404);
  server.Route("/boom", Bytes(10), 500);
  const std::vector<std::string> urls = {server.Url("/gone"), server.Url("/boom"),
                                         server.Url("/never-routed"),
                                         testsupport::LocalHttpServer::RefusedUrl()};
  net::SoupDownloadService service;
  for (const auto& url : urls) {
    SCOPED_TRACE(url);
    // A new sink per address, or the status 0 left by the one before would end the wait at once.
    RecordingSink sink;
    service.AsyncRead(sink, url, host::AsyncReadType::ByteArray, "remoteGIF", 0);
    ASSERT_TRUE(net::PumpUntil([&] { return sink.Failed() || sink.completes > 0; }, kWaitMs));
    EXPECT_EQ(sink.completes, 0);
    EXPECT_TRUE(sink.Failed());
  }
}

TEST(SoupDownloadService, OversizedBodiesFailWithoutBeingHeldWhole) {
  testsupport::LocalHttpServer server;
  constexpr int64_t kLimit = 1 << 20;
  server.StreamRoute("/endless", 8 * kLimit);  // no announced length
  // One byte over the limit, 1048577 against 1048576, to test the exact edge.
  server.Route("/announced", Bytes(kLimit + 1));
  net::SoupDownloadService service(kLimit);
  for (const char* path : {"/endless", "/announced"}) {
    SCOPED_TRACE(path);
    RecordingSink sink;
    service.AsyncRead(sink, server.Url(path), host::AsyncReadType::ByteArray, "remoteGIF", 0);
    ASSERT_TRUE(net::PumpUntil([&] { return sink.Failed() || sink.completes > 0; }, kWaitMs));
    EXPECT_EQ(sink.completes, 0);
    EXPECT_TRUE(sink.Failed());
  }
  EXPECT_LE(service.PeakHeldBytes(), kLimit);
}

TEST(SoupDownloadService, TheFixedLimitHoldsForAStreamPastIt) {
  testsupport::LocalHttpServer server;
  server.StreamRoute("/huge", net::kMaxDownloadBytes + (4 << 20));
  net::SoupDownloadService service;
  RecordingSink sink;
  service.AsyncRead(sink, server.Url("/huge"), host::AsyncReadType::ByteArray, "remoteGIF", 0);
  ASSERT_TRUE(net::PumpUntil([&] { return sink.Failed() || sink.completes > 0; }, 60000));
  EXPECT_TRUE(sink.Failed());
  EXPECT_LE(service.PeakHeldBytes(), net::kMaxDownloadBytes);
}

TEST(SoupDownloadService, CancelledDownloadsNotifyNothing) {
  testsupport::LocalHttpServer server;
  server.Route("/a.gif", Bytes(1000));
  net::SoupDownloadService service;
  RecordingSink kept, cancelled;
  service.AsyncRead(cancelled, server.Url("/a.gif"), host::AsyncReadType::ByteArray, "remoteGIF",
                    0);
  // Same address and property name as the cancelled download, so only the sink tells the two
  // apart.
  service.AsyncRead(kept, server.Url("/a.gif"), host::AsyncReadType::ByteArray, "remoteGIF", 0);
  service.CancelAsyncRead(cancelled, "REMOTEgif");  // names compare without case
  ASSERT_TRUE(net::PumpUntil([&] { return kept.completes > 0; }, kWaitMs));
  // The predicate stays false, so this pumps for 100 ms and gives a stray notification time to
  // arrive before the counts are checked.
  net::PumpUntil([] { return false; }, 100);
  EXPECT_TRUE(cancelled.progress.empty());
  EXPECT_EQ(cancelled.completes, 0);
  EXPECT_EQ(service.ActiveCount(), 0u);
}

TEST(SoupDownloadService, RefusesAddressesThatAreNotHttp) {
  net::SoupDownloadService service;
  RecordingSink sink;
  for (const char* bad : {"", "not a url", "ftp://127.0.0.1/x.gif", "file:///etc/passwd"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(service.AsyncRead(sink, bad, host::AsyncReadType::ByteArray, "remoteGIF", 0),
                 vb::RuntimeError);
  }
  EXPECT_EQ(service.ActiveCount(), 0u);
}

TEST(SoupDownloadService, DestroyingTheServiceWithDownloadsInFlightIsClean) {
  testsupport::LocalHttpServer server;
  server.StreamRoute("/slow", 32 << 20);
  // Declared outside the inner scope so that it outlives the service: a late completion would be
  // counted below rather than reach a dead object.
  RecordingSink sink;
  {
    net::SoupDownloadService service;
    service.AsyncRead(sink, server.Url("/slow"), host::AsyncReadType::ByteArray, "remoteGIF", 0);
    net::PumpUntil([&] { return !sink.progress.empty(); }, kWaitMs);
  }
  net::PumpUntil([] { return false; }, 100);
  EXPECT_EQ(sink.completes, 0);
}

}  // namespace
