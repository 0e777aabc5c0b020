// A channel that drops comes back by itself: the real engine plays the demo
// server's channels through a relay of ours that does harm on demand (refuses,
// resets, stalls, answers errors). The pauses between attempts are window
// timers on a virtual clock, moved by the tests; only the pipeline's own work
// takes real time.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/user/virtual_clock_loop.h"
#include "player/playback/engine/playback_engine.h"
#include "tests/player/playback/engine/playback_recorder.h"
#include "tests/support/demo_clips.h"
#include "tests/support/demo_server.h"
#include "tests/support/eventually.h"
#include "tests/support/fault_relay.h"
#include "tests/support/temp_folder.h"
#include "tests/support/toolkit/toolkit_environment.h"

namespace player {
namespace {

using namespace std::chrono_literals;
using testsupport::Eventually;
using Kind = PlaybackProblem::Kind;

testsupport::DemoServer& Demo() {
  static testsupport::DemoServer server(testsupport::DemoClipsRoot());
  return server;
}

// A clip too large for the player's buffer to hold whole (about 11 MB, 30 s),
// so that cutting the connection cuts what plays; served by a demo server.
testsupport::DemoServer& LargeClipServer() {
  struct Made {
    testsupport::TempFolder folder{"velmora-reconnect"};
    Made() {
      const std::string clips = folder.Path("clips");
      g_mkdir_with_parents(clips.c_str(), 0700);
      GstElement* make = gst_parse_launch(
          ("videotestsrc num-buffers=750 pattern=snow ! video/x-raw,width=320,height=240,"
           "framerate=25/1 ! vp8enc target-bitrate=3000000 deadline=1 keyframe-max-dist=25 ! "
           "webmmux ! filesink location=" +
           clips + "/large.webm")
              .c_str(),
          nullptr);
      if (make == nullptr) return;
      gst_element_set_state(make, GST_STATE_PLAYING);
      GstBus* bus = gst_element_get_bus(make);
      if (GstMessage* end = gst_bus_timed_pop_filtered(
              bus, 60 * GST_SECOND,
              static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
        gst_message_unref(end);
      }
      gst_object_unref(bus);
      gst_element_set_state(make, GST_STATE_NULL);
      gst_object_unref(make);
    }
  };
  static Made made;
  static testsupport::DemoServer server(made.folder.path());
  return server;
}

// The number of a live segment's request ("/clips/live/live-17.ts"), if it is one.
std::optional<int> SegmentNumber(const std::string& path) {
  static const std::regex segment(R"(/live-(\d+)\.ts)");
  std::smatch m;
  if (!std::regex_search(path, m, segment)) return std::nullopt;
  return std::stoi(m[1]);
}

class ReconnectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::EnsureGStreamer()) GTEST_SKIP() << "GStreamer does not start";
    relay_ = std::make_unique<testsupport::FaultRelay>(Demo().Port());
    engine_ = std::make_unique<PlaybackEngine>(seen_, "reconnect-under-test", clock_);
    ASSERT_TRUE(engine_->Available());
    GstElement* pictures = gst_element_factory_make("fakesink", nullptr);
    g_object_set(pictures, "sync", TRUE, "signal-handoffs", TRUE, nullptr);
    g_signal_connect(pictures, "handoff", G_CALLBACK(&ReconnectTest::OnPicture), &pictures_);
    engine_->SetVideoSink(pictures);
  }
  void TearDown() override {
    engine_.reset();  // the pipeline stops before the relay goes
    relay_.reset();
  }

  static void OnPicture(GstElement*, GstBuffer*, GstPad*, gpointer count) {
    ++*static_cast<std::atomic<int>*>(count);
  }

  std::string Live() const { return relay_->Url("/clips/live/live.m3u8"); }
  // Plays the address until its pictures move.
  void PlayUntilMoving(const std::string& address) {
    engine_->Open(address, "Demo live");
    ASSERT_TRUE(Eventually([&] { return seen_.Saw(PlaybackState::kPlaying); }, 20s)) << Said();
    ASSERT_TRUE(PicturesMove()) << Said();
  }
  // New pictures keep reaching the screen.
  bool PicturesMove() {
    const int before = pictures_.load();
    return Eventually([&] { return pictures_.load() > before + 5; }, 20s);
  }
  // The first wait for an attempt said from the index on, if any.
  std::optional<PlaybackProblem> FindWait(size_t after) const {
    for (size_t i = after; i < seen_.problems.size(); ++i) {
      if (seen_.problems[i].kind == Kind::kReconnecting && seen_.problems[i].retrySeconds > 0) {
        return seen_.problems[i];
      }
    }
    return std::nullopt;
  }
  std::optional<PlaybackProblem> AwaitWait(size_t after, std::chrono::milliseconds timeout = 30s) {
    Eventually([&] { return FindWait(after).has_value(); }, timeout);
    return FindWait(after);
  }
  // The states told from the index on.
  std::vector<PlaybackState> StatesFrom(size_t index) const {
    return {seen_.states.begin() + static_cast<std::ptrdiff_t>(index), seen_.states.end()};
  }
  std::string Said() const {
    std::string out;
    for (const auto& p : seen_.problems) out += p.text + "\n";
    for (auto s : seen_.states) out += std::string(StateName(s)) + " ";
    if (!seen_.times.empty())
      out += " times " + std::to_string(seen_.times.back().position) + "/" +
             std::to_string(seen_.times.back().duration);
    return out;
  }

  user::VirtualClockLoop clock_;
  std::atomic<int> pictures_{0};
  std::unique_ptr<testsupport::FaultRelay> relay_;
  Recorder seen_;
  std::unique_ptr<PlaybackEngine> engine_;
};

TEST_F(ReconnectTest, ALiveChannelWhoseServerGoesAwayComesBackNearTheLiveEdge) {
  PlayUntilMoving(Live());
  EXPECT_EQ(seen_.problems.front().text, "Connecting to Demo live\u2026");
  const size_t statesBefore = seen_.states.size();
  const size_t problemsBefore = seen_.problems.size();

  relay_->Refuse();
  const auto wait = AwaitWait(problemsBefore);
  ASSERT_TRUE(wait) << Said();
  EXPECT_EQ(wait->attempt, 1);
  EXPECT_EQ(wait->retrySeconds, 1);
  EXPECT_EQ(wait->text,
            "Connection lost: cannot connect: the server 127.0.0.1 refused the connection. "
            "Reconnecting in 1 s (attempt 1)\u2026")
      << Said();
  EXPECT_EQ(engine_->ReconnectAttempt(), 1);
  EXPECT_TRUE(engine_->ReconnectPending());

  relay_->Pass();
  // Nothing is tried before its time.
  clock_.Advance(900);
  EXPECT_TRUE(engine_->ReconnectPending());
  const size_t requestsBefore = relay_->Requests().size();
  const int picturesBefore = seen_.pictures;
  clock_.Advance(100);
  EXPECT_FALSE(engine_->ReconnectPending());
  EXPECT_EQ(seen_.problems.back().text, "Connection lost. Reconnecting (attempt 1)\u2026");
  ASSERT_TRUE(Eventually([&] { return seen_.pictures > picturesBefore; }, 20s)) << Said();
  ASSERT_TRUE(PicturesMove()) << Said();
  EXPECT_EQ(engine_->ReconnectAttempt(), 0);

  // PLAYING, then RECONNECTING once for the drop, and PLAYING again, with no
  // ERROR on the way.
  std::vector<PlaybackState> after = StatesFrom(statesBefore);
  after.erase(std::remove(after.begin(), after.end(), PlaybackState::kPaused), after.end());
  EXPECT_EQ(after, (std::vector{PlaybackState::kReconnecting, PlaybackState::kPlaying})) << Said();

  // Near the live edge: the first segment asked for after the attempt is at
  // most three behind the newest one the playlist named at the time.
  const auto requests = relay_->Requests();
  std::optional<int> first;
  int newest = 0;
  for (size_t i = requestsBefore; i < requests.size(); ++i) {
    if (auto n = SegmentNumber(requests[i].path)) {
      if (!first) first = n;
    }
  }
  ASSERT_TRUE(first) << "no segment was asked for after the attempt";
  // The demo's live window is four segments of two seconds ending at the one
  // on air; what it ends at now, less the seconds since the first request.
  for (const auto& r : requests) {
    if (auto n = SegmentNumber(r.path)) newest = std::max(newest, *n);
  }
  EXPECT_GE(*first, newest - 3) << "asked for segment " << *first << ", newest " << newest;
}

TEST_F(ReconnectTest, TheAttemptsWaitLongerEachTimeAndStopWithTheViewer) {
  PlayUntilMoving(Live());
  relay_->Refuse();
  std::vector<int> pauses;
  size_t from = seen_.problems.size();
  for (int attempt = 1; attempt <= 6; ++attempt) {
    const auto wait = AwaitWait(from);
    ASSERT_TRUE(wait) << Said();
    EXPECT_EQ(wait->attempt, attempt);
    pauses.push_back(wait->retrySeconds);
    from = seen_.problems.size();
    clock_.Advance(static_cast<uint64_t>(wait->retrySeconds) * 1000);
  }
  EXPECT_EQ(pauses, (std::vector{1, 2, 4, 8, 15, 15}));
  EXPECT_EQ(std::count(seen_.states.begin(), seen_.states.end(), PlaybackState::kReconnecting), 1)
      << "RECONNECTING is told once for the drop, not for each attempt";
  EXPECT_FALSE(seen_.Saw(PlaybackState::kError));

  // Stop ends the attempts: no timer is left, nothing is asked of the server.
  ASSERT_TRUE(AwaitWait(from)) << Said();
  engine_->Stop();
  EXPECT_FALSE(engine_->ReconnectPending());
  relay_->Pass();
  const size_t requests = relay_->Requests().size();
  clock_.Advance(60000);
  EXPECT_TRUE(testsupport::Holds([&] { return relay_->Requests().size() == requests; }, 300ms));
  EXPECT_EQ(seen_.states.back(), PlaybackState::kStopped);
}

TEST_F(ReconnectTest, AnotherChannelEndsTheAttemptsOfTheOneBefore) {
  PlayUntilMoving(Live());
  relay_->Refuse();
  ASSERT_TRUE(AwaitWait(0)) << Said();
  relay_->Pass();
  engine_->Open(relay_->Url("/clips/channel2.webm"), "Two");
  EXPECT_FALSE(engine_->ReconnectPending());
  EXPECT_EQ(engine_->ReconnectAttempt(), 0);
  const size_t statesBefore = seen_.states.size();
  ASSERT_TRUE(Eventually([&] { return seen_.states.back() == PlaybackState::kPlaying; }, 20s))
      << Said();
  // The old channel's pause runs out: nothing is tried for it.
  clock_.Advance(1000);
  EXPECT_EQ(engine_->Address(), relay_->Url("/clips/channel2.webm"));
  // Nothing more is asked of the live channel, and no attempt is told.
  const auto asked = [&] {
    const auto requests = relay_->Requests();
    return std::count_if(requests.begin(), requests.end(), [](const auto& r) {
      return r.path.find("/clips/live/") != std::string::npos;
    });
  };
  const auto liveRequests = asked();
  EXPECT_TRUE(testsupport::Holds([&] { return asked() == liveRequests; }, 300ms));
  const auto after = StatesFrom(statesBefore);
  EXPECT_EQ(std::count(after.begin(), after.end(), PlaybackState::kReconnecting), 0) << Said();
}

TEST_F(ReconnectTest, EachHealingFaultOfTheRelayIsRecovered) {
  struct Fault {
    const char* name;
    std::function<void(testsupport::FaultRelay&)> harm;
    bool stall;  // only silence: the watch of the outputs must notice it
  };
  const Fault faults[] = {
      {"503 for a while", [](testsupport::FaultRelay& r) { r.AnswerStatus(503); }, false},
      {"reset mid-segment",
       [](testsupport::FaultRelay& r) {
         r.ResetAfter(2000,
                      [](const std::string& path) { return SegmentNumber(path).has_value(); });
         r.CutOpenConnections();
       },
       false},
      {"stall with the connection open",
       [](testsupport::FaultRelay& r) {
         r.Stall();
         r.CutOpenConnections();
       },
       true},
  };
  PlayUntilMoving(Live());
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    const size_t from = seen_.problems.size();
    f.harm(*relay_);
    if (f.stall) {
      // Once the buffered pictures are shown, nothing more comes: ten seconds
      // of that on the clock is a drop.
      int last = -1;
      ASSERT_TRUE(Eventually(
          [&] {
            const int now = pictures_.load();
            const bool quiet = now == last;
            last = now;
            return quiet;
          },
          30s, 500ms));
      clock_.Advance(11000);
    }
    const auto wait = AwaitWait(from);
    ASSERT_TRUE(wait) << Said();
    if (f.stall) {
      EXPECT_NE(wait->text.find("no data came for 10 s"), std::string::npos) << Said();
    }
    relay_->Pass();
    const int before = seen_.pictures;
    clock_.Advance(static_cast<uint64_t>(wait->retrySeconds) * 1000);
    ASSERT_TRUE(Eventually([&] { return seen_.pictures > before; }, 20s)) << Said();
    ASSERT_TRUE(PicturesMove()) << Said();
  }
  EXPECT_FALSE(seen_.Saw(PlaybackState::kError)) << Said();
}

TEST_F(ReconnectTest, MissingLiveSegmentsAreNoReasonToStop) {
  PlayUntilMoving(Live());
  // Every third segment is gone from the server.
  relay_->StatusForPaths([](const std::string& path) {
    const auto n = SegmentNumber(path);
    return n && *n % 3 == 0 ? 404 : 0;
  });
  // Twelve seconds hold two of them. Whether the stream skips one or drops
  // and comes back, the pictures go on.
  size_t from = seen_.problems.size();
  const auto until = std::chrono::steady_clock::now() + 12s;
  Eventually(
      [&] {
        if (const auto wait = FindWait(from)) {
          from = seen_.problems.size();
          clock_.Advance(static_cast<uint64_t>(wait->retrySeconds) * 1000);
        }
        return std::chrono::steady_clock::now() >= until;
      },
      20s, 100ms);
  ASSERT_TRUE(PicturesMove()) << Said();
  EXPECT_FALSE(seen_.Saw(PlaybackState::kError)) << Said();
}

TEST_F(ReconnectTest, AClipCutOffMidwayGoesOnFromWhereItWas) {
  relay_ = std::make_unique<testsupport::FaultRelay>(LargeClipServer().Port());
  PlayUntilMoving(relay_->Url("/clips/large.webm"));
  ASSERT_TRUE(
      Eventually([&] { return !seen_.times.empty() && seen_.times.back().position > 1.0; }, 20s));
  relay_->ResetAfter(0);
  relay_->CutOpenConnections();
  const auto wait = AwaitWait(0);
  ASSERT_TRUE(wait) << Said();
  EXPECT_NE(wait->text.find("the server 127.0.0.1 broke off the connection"), std::string::npos)
      << Said();
  const double cutAt = seen_.times.back().position;
  relay_->Pass();
  const int before = seen_.pictures;
  clock_.Advance(static_cast<uint64_t>(wait->retrySeconds) * 1000);
  ASSERT_TRUE(Eventually([&] { return seen_.pictures > before; }, 20s)) << Said();
  ASSERT_TRUE(Eventually(
      [&] { return seen_.states.back() == PlaybackState::kPlaying && !seen_.times.empty(); }, 20s));
  EXPECT_GE(seen_.times.back().position, cutAt - 1.0) << "it started again from the beginning";
}

TEST_F(ReconnectTest, WhatCannotHealStopsWithItsMessage) {
  struct Case {
    const char* name;
    std::string address;
    int status;
  };
  const Case cases[] = {
      {"a login asked for", "/clips/live/live.m3u8", 401},
      {"refused", "/clips/live/live.m3u8", 403},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen_ = Recorder{};
    relay_->Pass();
    PlayUntilMoving(relay_->Url(c.address));
    relay_->AnswerStatus(c.status);
    ASSERT_TRUE(Eventually([&] { return seen_.Saw(PlaybackState::kError); }, 30s)) << Said();
    EXPECT_EQ(engine_->ReconnectAttempt(), 0);
    EXPECT_FALSE(engine_->ReconnectPending());
    EXPECT_NE(seen_.problems.back().text.find("HTTP " + std::to_string(c.status)),
              std::string::npos)
        << Said();
  }
}

TEST_F(ReconnectTest, AClipsRealEndIsEndedWithItsTimeKept) {
  engine_->Open(relay_->Url("/clips/channel4.webm"));
  ASSERT_TRUE(Eventually([&] { return seen_.Saw(PlaybackState::kPlaying); }, 20s)) << Said();
  ASSERT_TRUE(testsupport::Eventually([&] { return !seen_.times.empty(); }));
  ASSERT_TRUE(engine_->SeekTo(seen_.times.back().duration - 1.0));
  ASSERT_TRUE(Eventually([&] { return seen_.Saw(PlaybackState::kEnded); }, 30s)) << Said();
  EXPECT_FALSE(seen_.Saw(PlaybackState::kReconnecting));
  EXPECT_FALSE(engine_->ReconnectPending());
  // The counter shows where it ended, not 0:00 / 0:00.
  ASSERT_FALSE(seen_.times.empty());
  EXPECT_GT(seen_.times.back().duration, 0.0);
  EXPECT_NEAR(seen_.times.back().position, seen_.times.back().duration, 0.5);
}

TEST_F(ReconnectTest, AServerThatTakesTheConnectionAndNeverAnswersIsNamedSo) {
  engine_->SetAnswerTimeout(2);  // 15 s in the player; the words follow the setting
  relay_->Stall();
  const std::string address = relay_->Url("/clips/channel2.webm");
  engine_->Open(address);
  EXPECT_EQ(seen_.problems.back().text, "Connecting to 127.0.0.1\u2026");
  ASSERT_TRUE(Eventually([&] { return seen_.problems.back().kind == Kind::kFailed; }, 20s))
      << Said();
  EXPECT_EQ(seen_.problems.back().text,
            "Cannot play " + address + ": the server 127.0.0.1 did not answer within 2 s.");
  EXPECT_EQ(seen_.states.back(), PlaybackState::kError);
  EXPECT_EQ(seen_.pictures, 0);
  EXPECT_FALSE(engine_->ReconnectPending()) << "a channel that never played waits for the viewer";
}

}  // namespace
}  // namespace player
