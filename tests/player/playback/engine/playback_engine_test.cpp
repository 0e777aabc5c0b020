// The playback engine on real pipelines with no display: clips made here by
// GStreamer itself, a silent audio sink and a fakesink for the pictures, some
// served by an HTTP server on 127.0.0.1, a live stream sent over UDP.
#include "player/playback/engine/playback_engine.h"

#include <gst/gst.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/user/virtual_clock_loop.h"
#include "tests/player/playback/engine/playback_recorder.h"
#include "tests/support/eventually.h"
#include "tests/support/local_http_server.h"
#include "tests/support/loopback_port.h"
#include "tests/support/temp_folder.h"
#include "tests/support/toolkit/toolkit_environment.h"

namespace player {

namespace {

using namespace std::chrono_literals;

// Runs a pipeline description to its end.
void Run(const std::string& description) {
  GError* error = nullptr;
  // Can return a pipeline and still set an error, for instance for a property it could not set.
  // Only a null pipeline stops the run; the error is freed either way.
  GstElement* make = gst_parse_launch(description.c_str(), &error);
  // ASSERT leaves only this function: the caller carries on with its next clip, and the test that
  // first asked for the clips is marked as failed.
  ASSERT_NE(make, nullptr) << (error ? error->message : "") << "\n" << description;
  g_clear_error(&error);
  gst_element_set_state(make, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(make);
  // Returns null if neither message comes within 20 seconds. Waiting for the end of stream
  // matters, since the muxers complete their files then; stopping earlier could leave a clip cut
  // short.
  GstMessage* end = gst_bus_timed_pop_filtered(
      bus, 20 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  ASSERT_NE(end, nullptr) << description;
  EXPECT_EQ(GST_MESSAGE_TYPE(end), GST_MESSAGE_EOS) << description;
  gst_message_unref(end);
  gst_object_unref(bus);
  // An element has to be back in the NULL state before its last reference goes.
  gst_element_set_state(make, GST_STATE_NULL);
  gst_object_unref(make);
}

// The clips, made once for the program.
struct Clips {
  // Declared first because the paths below are built from it, which also makes it the last member
  // to be destroyed.
  testsupport::TempFolder folder{"velmora-engine"};
  // Two seconds of picture and tone, a key frame every fifth picture.
  std::string twoSeconds = folder.Path("two-seconds.webm");
  // Tone only, in two audio tracks (English "Main", French "Commentary") and a
  // German subtitle track.
  std::string tracks = folder.Path("tracks.mkv");
  // Two seconds of tone at a low rate, small enough to fit in a pipe.
  std::string wave = folder.Path("tone.wav");
  // Two seconds of picture and tone, and a subtitle shown until 12 s: the
  // clip lasts 12 s, ten of them with nothing but that one subtitle.
  std::string longSubtitle = folder.Path("long-subtitle.mkv");

  Clips() {
    // 50 pictures at 25 a second are 2 seconds, and 86 buffers of 1024 samples at 44100 Hz come to
    // just under 2 as well. A key frame every fifth picture is one every 0.2 seconds, which
    // decides where a seek can land.
    Run("videotestsrc num-buffers=50 ! video/x-raw,width=64,height=48,framerate=25/1 ! "
        "vp8enc keyframe-max-dist=5 ! webmmux name=m ! filesink location=" +
        twoSeconds + " audiotestsrc num-buffers=86 ! audioconvert ! vorbisenc ! m.");
    // 16 buffers of 1000 samples at 8000 Hz are 2 seconds. At 2 bytes a sample that is 32000 bytes
    // and a header.
    Run("audiotestsrc num-buffers=16 samplesperbuffer=1000 ! "
        "audio/x-raw,rate=8000,channels=1,format=S16LE ! wavenc ! filesink location=" +
        wave);
    const std::string subtitles = folder.Path("words.srt");
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // pipeline reads it.
    std::ofstream(subtitles) << "1\n00:00:00,000 --> 00:00:01,000\nHello\n";
    const std::string lasting = folder.Path("lasting.srt");
    std::ofstream(lasting) << "1\n00:00:00,500 --> 00:00:12,000\nStill here\n";
    Run("matroskamux name=m ! filesink location=" + longSubtitle +
        " videotestsrc num-buffers=50 ! video/x-raw,width=64,height=48,framerate=25/1 ! "
        "vp8enc ! m. audiotestsrc num-buffers=86 ! audioconvert ! vorbisenc ! m."
        " filesrc location=" +
        lasting + " ! subparse ! m.");
    // The tags are injected ahead of the muxer so that it writes them into the file as each
    // track's language and title. The engine can then read them back from there.
    Run("matroskamux name=m ! filesink location=" + tracks +
        " audiotestsrc num-buffers=40 ! audioconvert ! vorbisenc ! "
        "taginject tags=\"language-code=en,title=Main\" ! m."
        " audiotestsrc num-buffers=40 wave=square ! audioconvert ! vorbisenc ! "
        "taginject tags=\"language-code=fr,title=Commentary\" ! m."
        " filesrc location=" +
        subtitles + " ! subparse ! taginject tags=\"language-code=de\" ! m.");
  }
};

// Made on the first call, which comes from a test body, after SetUp has started GStreamer. A plain
// global would run these pipelines before that. Later tests get the same files.
const Clips& TheClips() {
  static const Clips clips;
  return clips;
}

// Reads a whole file as bytes; one that cannot be opened gives an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts the seeks that reach the pipeline's sinks (from where they go upstream).
class SeeksAsked {
 public:
  // A seek enters at a sink and travels upstream, so a probe on the input pad of both sinks sees
  // it pass. Build this once the pipeline has its sinks; one that is not set is skipped and goes
  // uncounted.
  explicit SeeksAsked(GstElement* pipeline) {
    for (const char* property : {"audio-sink", "video-sink"}) {
      GstElement* sink = nullptr;
      g_object_get(pipeline, property, &sink, nullptr);
      if (sink == nullptr) continue;
      GstPad* pad = gst_element_get_static_pad(sink, "sink");
      // The probe keeps the address of count_, so this object must stay where it is; that is why
      // copying is deleted below. The pad reference is held until the destructor.
      probes_.push_back({pad, gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, &Count,
                                                &count_, nullptr)});
      gst_object_unref(sink);
    }
  }
  // Takes the probes off before count_ goes, as the pipeline may live on. The held references keep
  // the pads valid even when the engine was destroyed first.
  ~SeeksAsked() {
    for (const auto& [pad, id] : probes_) {
      gst_pad_remove_probe(pad, id);
      gst_object_unref(pad);
    }
  }
  SeeksAsked(const SeeksAsked&) = delete;
  SeeksAsked& operator=(const SeeksAsked&) = delete;
  int count() const { return count_.load(); }

 private:
  static GstPadProbeReturn Count(GstPad*, GstPadProbeInfo* info, gpointer count) {
    // Counts the event and lets it through, so watching does not alter the seek.
    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_SEEK) {
      ++*static_cast<std::atomic<int>*>(count);
    }
    return GST_PAD_PROBE_OK;
  }

  // Atomic because a probe may run on one of the pipeline's own threads while the test reads the
  // count.
  std::atomic<int> count_{0};
  std::vector<std::pair<GstPad*, gulong>> probes_;
};

class PlaybackEngineTest : public ::testing::Test {
 protected:
  // Without GStreamer the tests are skipped rather than failed. The engine is created only after
  // that check, so engine_ stays null in a skipped test.
  void SetUp() override {
    if (!testsupport::EnsureGStreamer()) GTEST_SKIP() << "GStreamer does not start";
    engine_ = std::make_unique<PlaybackEngine>(seen_, "engine-under-test", clock_);
    ASSERT_TRUE(engine_->Available());
    // Pictures in real time, as a screen would take them.
    GstElement* pictures = gst_element_factory_make("fakesink", nullptr);
    // A fakesink by default takes pictures as fast as they come; the clip would then rush by and
    // leave no time to pause or seek.
    g_object_set(pictures, "sync", TRUE, nullptr);
    engine_->SetVideoSink(pictures);
  }
  // Asks whether the state has been seen at all, not whether it is the present one. For a state
  // that comes round again, such as playing after a pause, the tests look at states.back()
  // instead.
  bool Await(PlaybackState state, std::chrono::milliseconds timeout = 10s) {
    return testsupport::Eventually([&] { return seen_.Saw(state); }, timeout);
  }
  bool AwaitProblem(PlaybackProblem::Kind kind) {
    return testsupport::Eventually([&] {
      const auto kinds = seen_.ProblemKinds();
      return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    });
  }
  // The text of all problems so far, one to a line, to explain a failed wait.
  std::string Problems() const {
    std::string out;
    for (const auto& p : seen_.problems) out += p.text + "\n";
    return out;
  }

  user::VirtualClockLoop clock_;  // the engine's timers run only when a test moves it
  Recorder seen_;
  // Declared last so that it is destroyed first: the engine reports to seen_ and has its timers on
  // clock_, and both must outlive it.
  std::unique_ptr<PlaybackEngine> engine_;
};

TEST_F(PlaybackEngineTest, PlaysAClipThroughPauseAndResumeToItsEnd) {
  engine_->Open(TheClips().twoSeconds);  // a path becomes a file address
  ASSERT_TRUE(Await(PlaybackState::kPlaying)) << Problems();
  EXPECT_TRUE(seen_.running);
  EXPECT_EQ(engine_->State(), PlaybackState::kPlaying);
  ASSERT_TRUE(testsupport::Eventually([&] { return !seen_.times.empty(); }));
  EXPECT_NEAR(seen_.times.back().duration, 2.0, 0.1);
  EXPECT_EQ(seen_.lives, 0) << "a clip is no live stream";

  engine_->Pause();
  ASSERT_TRUE(
      testsupport::Eventually([&] { return seen_.states.back() == PlaybackState::kPaused; }));
  EXPECT_FALSE(seen_.running);
  engine_->Play();
  ASSERT_TRUE(
      testsupport::Eventually([&] { return seen_.states.back() == PlaybackState::kPlaying; }));

  ASSERT_TRUE(Await(PlaybackState::kEnded)) << Problems();
  // PAUSED on the way as well: the pipeline prerolls before it plays.
  EXPECT_EQ(seen_.states,
            (std::vector<PlaybackState>{PlaybackState::kPaused, PlaybackState::kPlaying,
                                        PlaybackState::kPaused, PlaybackState::kPlaying,
                                        PlaybackState::kEnded}));
  // Problems are what the viewer is told, not just failures: connecting and a normal end are
  // reported this way too.
  ASSERT_EQ(seen_.ProblemKinds(),
            (std::vector{PlaybackProblem::Kind::kConnecting, PlaybackProblem::Kind::kEnded}));
  EXPECT_EQ(seen_.problems.front().text, "Connecting to " + TheClips().twoSeconds + "\u2026");
  EXPECT_EQ(seen_.pictures, 1);
  EXPECT_EQ(seen_.problems.back().text, "Ended");
  // kEnded is only reported. Once the clip is over, State itself reads kStopped, the same as after
  // a failure.
  EXPECT_EQ(engine_->State(), PlaybackState::kStopped);
  EXPECT_FALSE(seen_.running);
  EXPECT_GE(seen_.rests, 2) << "at rest on the hand-off and at the end";
  // The counter keeps where the clip ended.
  EXPECT_NEAR(seen_.times.back().position, seen_.times.back().duration, 0.1);
  EXPECT_NEAR(seen_.times.back().duration, 2.0, 0.1);
}

TEST_F(PlaybackEngineTest, SeekToMovesAPrerolledClipWithinItsLength) {
  engine_->Open(TheClips().twoSeconds);
  // SeekTo returns the place it is heading for, or nothing when the seek is refused.
  EXPECT_EQ(engine_->SeekTo(1.0), std::nullopt) << "not prerolled yet";
  ASSERT_TRUE(Await(PlaybackState::kPlaying)) << Problems();
  engine_->Pause();
  ASSERT_TRUE(
      testsupport::Eventually([&] { return seen_.states.back() == PlaybackState::kPaused; }));

  // Created after playback has begun, when the sinks are in place, and after any seek made on the
  // way there.
  const SeeksAsked asked(engine_->pipeline());
  const size_t timesBefore = seen_.times.size();
  EXPECT_EQ(engine_->SeekTo(1.0), 1.0);
  // Both sinks are watched, yet one seek is counted once.
  EXPECT_EQ(asked.count(), 1);
  // Paused, the counter shows the new place at once: nothing else would move it.
  ASSERT_GT(seen_.times.size(), timesBefore);
  EXPECT_EQ(seen_.times.back().position, 1.0);
  EXPECT_NEAR(seen_.times.back().duration, 2.0, 0.1);
  EXPECT_EQ(engine_->Position(), 1.0) << "under way, the position is the target";
  // The step starts from the pending target 1.0, not from where the pipeline happens to be.
  // Otherwise two quick steps would move the clip by little more than one.
  EXPECT_EQ(engine_->SeekTo(*engine_->Position() + 0.4), 1.4) << "steps add up";
  // Now the pipeline's own position is awaited. The lower bound of 1.1 rules out the first seek's
  // place at 1.0, and key frames 0.2 seconds apart put the landing between 1.2 and 1.4.
  ASSERT_TRUE(testsupport::Eventually([&] {
    const auto at = engine_->Position();
    return at && *at > 1.1 && *at < 1.5;  // on the key frame at or before 1.4
  })) << engine_->Position().value_or(-1);

  const std::optional<double> duration = engine_->Duration();
  ASSERT_TRUE(duration.has_value());
  // A target out of range is moved to the nearest end and still carried out; the return value
  // tells the caller where it went.
  EXPECT_EQ(engine_->SeekTo(99), duration) << "no further than the end";
  EXPECT_EQ(engine_->SeekTo(-5), 0.0) << "nor before the start";
  engine_->Stop();
  EXPECT_EQ(engine_->SeekTo(1.0), std::nullopt) << "stopped";
  EXPECT_EQ(seen_.states.back(), PlaybackState::kStopped);
}

// Sends a live tone as an MPEG transport stream to 127.0.0.1:port while it lives.
class LiveSender {
 public:
  // A failed build leaves sender_ null, which Sending reports; the destructor then has nothing to
  // stop. Sending does not tell whether packets actually flow.
  explicit LiveSender(int port) {
    const std::string description =
        "audiotestsrc is-live=true ! audioconvert ! opusenc ! mpegtsmux ! "
        "udpsink host=127.0.0.1 port=" +
        std::to_string(port);
    sender_ = gst_parse_launch(description.c_str(), nullptr);
    if (sender_ != nullptr) gst_element_set_state(sender_, GST_STATE_PLAYING);
  }
  ~LiveSender() {
    if (sender_ == nullptr) return;
    gst_element_set_state(sender_, GST_STATE_NULL);
    gst_object_unref(sender_);
  }
  LiveSender(const LiveSender&) = delete;
  LiveSender& operator=(const LiveSender&) = delete;
  bool Sending() const { return sender_ != nullptr; }

 private:
  GstElement* sender_ = nullptr;
};

TEST_F(PlaybackEngineTest, ALiveStreamShowsAsLiveAndRefusesToSeek) {
  const int port = testsupport::UnusedLoopbackPort();
  // Sending starts before the engine listens. Packets nobody receives are simply lost, and a
  // transport stream can be joined midway.
  LiveSender sender(port);
  ASSERT_TRUE(sender.Sending());
  engine_->Open("udp://127.0.0.1:" + std::to_string(port));
  ASSERT_TRUE(Await(PlaybackState::kPlaying, 20s)) << Problems();
  ASSERT_TRUE(testsupport::Eventually([&] { return seen_.lives > 0; }));
  EXPECT_TRUE(engine_->Live());
  EXPECT_EQ(engine_->SeekTo(1.0), std::nullopt);
  EXPECT_TRUE(seen_.buffering.empty()) << "a live source plays what arrives";
  EXPECT_TRUE(seen_.times.empty()) << "no times, it shows as live";
  // Being live is announced once when it becomes known, not repeated like the position of a clip.
  EXPECT_EQ(seen_.lives, 1) << "once a run";
}

TEST_F(PlaybackEngineTest, AStreamThatCannotSeekIsNotAskedToThoughItHasALength) {
  // Read from a pipe, the tone knows its duration, but nothing can go back in it.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string tone = Slurp(TheClips().wave);
  // 65536 bytes is the usual capacity of a pipe on Linux. Nothing reads yet, so a larger write
  // would block here for good.
  ASSERT_LT(tone.size(), 65536u) << "the whole tone fits in the pipe";
  ASSERT_EQ(write(ends[1], tone.data(), tone.size()), static_cast<ssize_t>(tone.size()));
  // The reader sees the end of the stream only once the writing end is closed; left open, the clip
  // would never end.
  close(ends[1]);

  engine_->Open("fd://" + std::to_string(ends[0]));
  ASSERT_TRUE(Await(PlaybackState::kPlaying)) << Problems();
  ASSERT_TRUE(testsupport::Eventually([&] { return !seen_.times.empty(); }));
  EXPECT_NEAR(seen_.times.back().duration, 2.0, 0.1);
  const SeeksAsked asked(engine_->pipeline());
  // A known length does not make a stream seekable: the engine has to refuse by itself, before any
  // event reaches the pipeline.
  EXPECT_EQ(engine_->SeekTo(1.0), std::nullopt);
  EXPECT_EQ(asked.count(), 0) << "a flushing seek the stream cannot take may leave it broken";
  ASSERT_TRUE(Await(PlaybackState::kEnded)) << Problems();
  EXPECT_EQ(seen_.problems.back().text, "Ended");
  // The engine goes first, so that the descriptor is not closed while its pipeline could still be
  // reading from it.
  engine_.reset();
  close(ends[0]);
}

TEST_F(PlaybackEngineTest, AClipWhoseSubtitleOutlastsItsPictureEndsWithoutADrop) {
  // Served, so that a silence would count as a drop; the watch's clock moves
  // with real time here, a second each second.
  testsupport::LocalHttpServer server;
  const std::string body = Slurp(TheClips().longSubtitle);
  // Served under its media type from memory, the whole file at once.
  server.Route("/long-subtitle.mkv", std::vector<uint8_t>(body.begin(), body.end()), 200,
               "video/x-matroska");
  engine_->Open(server.Url("/long-subtitle.mkv"));
  ASSERT_TRUE(Await(PlaybackState::kPlaying)) << Problems();
  // Real time sets the limit. The clip lasts 12 seconds, so 40 leave ample room, and an engine
  // that never ends fails the checks below instead of hanging the test.
  const auto deadline = std::chrono::steady_clock::now() + 40s;
  while (!seen_.Saw(PlaybackState::kEnded) && std::chrono::steady_clock::now() < deadline) {
    // A condition that is always true makes this a plain wait of one second, during which the
    // pipeline plays and its messages arrive. The engine's clock is then moved by the same second,
    // so its watch for silence keeps pace with the playback.
    testsupport::Holds([] { return true; }, 1s);
    clock_.Advance(1000);
  }
  EXPECT_TRUE(seen_.Saw(PlaybackState::kEnded)) << Problems();
  EXPECT_FALSE(seen_.Saw(PlaybackState::kReconnecting))
      << "ten seconds of a subtitle alone are no silence\n"
      << Problems();
}

TEST_F(PlaybackEngineTest, VolumeAndMuteReachThePipeline) {
  auto volume = [&] {
    // Starts at -1, which no volume can be, so a property that was not read shows up as a failure.
    gdouble v = -1;
    g_object_get(engine_->pipeline(), "volume", &v, nullptr);
    return v;
  };
  auto muted = [&] {
    // g_object_get writes a gboolean, which is the size of an int; a bool here would be overrun.
    gboolean m = FALSE;
    g_object_get(engine_->pipeline(), "mute", &m, nullptr);
    return m != FALSE;
  };
  engine_->SetVolume(0.3);
  EXPECT_NEAR(volume(), 0.3, 1e-6);
  EXPECT_DOUBLE_EQ(engine_->Volume(), 0.3);
  // The engine limits the volume to the range from 0 to 1 before passing it on: 2.0 becomes 1.0,
  // and -1 becomes 0.
  engine_->SetVolume(2.0);
  EXPECT_NEAR(volume(), 1.0, 1e-6) << "no louder than full";
  engine_->SetVolume(-1);
  EXPECT_NEAR(volume(), 0.0, 1e-6);
  engine_->SetMuted(true);
  EXPECT_TRUE(muted());
  EXPECT_TRUE(engine_->Muted());

  // And they hold for what plays next.
  engine_->SetVolume(0.6);
  // Volume and mute were set before this clip was opened, so the checks after it show that opening
  // does not reset them.
  engine_->Open(TheClips().twoSeconds);
  ASSERT_TRUE(Await(PlaybackState::kPlaying)) << Problems();
  EXPECT_NEAR(volume(), 0.6, 1e-6);
  EXPECT_TRUE(muted());
  engine_->SetMuted(false);
  EXPECT_FALSE(muted());
}

TEST_F(PlaybackEngineTest, AFailureComesBackAsAProblemInTheViewersWords) {
  testsupport::LocalHttpServer server;
  const std::string refused = testsupport::LocalHttpServer::RefusedUrl();
  using Kind = PlaybackProblem::Kind;
  struct Case {
    std::string address;
    // The kinds expected after kConnecting, which the loop checks and removes for itself.
    std::vector<Kind> kinds;
    std::string text;  // the last problem's
    PlaybackState state;
    int httpStatus;  // what the value carries besides the words
    ConnectOutcome connect;
  };
  // The server has no routes at all, so any path on it answers 404.
  const std::string missing = server.Url("/clips/missing.webm");
  // Only the refused connection goes through kCheckingConnection. A missing file and a 404 already
  // carry their reason, and "Done" is turned down before anything is opened.
  const Case cases[] = {
      {"/nonexistent/channel.webm",
       {Kind::kFailed},
       "Cannot play /nonexistent/channel.webm: there is no such file.",
       PlaybackState::kError,
       0,
       ConnectOutcome::kNotTried},
      {missing,
       {Kind::kFailed},
       "Cannot play " + missing + ": it is not on the server (HTTP 404 Not Found).",
       PlaybackState::kError,
       404,
       ConnectOutcome::kNotTried},
      // The framework says only that the stream failed; a check of our own says why.
      {refused,
       {Kind::kCheckingConnection, Kind::kFailed},
       "Cannot play " + refused + ": cannot connect: the server 127.0.0.1 refused the connection.",
       PlaybackState::kError,
       0,
       ConnectOutcome::kRefused},
      {"Done",
       {Kind::kNoAddress},
       "No channel address: \"Done\" is not an address this player can open.",
       PlaybackState::kStopped,
       0,
       ConnectOutcome::kNotTried},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    // Clears what the previous case left, or AwaitProblem could be satisfied by an old kFailed.
    // The engine goes on reporting to the same object.
    seen_ = Recorder{};
    engine_->Open(c.address);
    ASSERT_TRUE(AwaitProblem(c.kinds.back())) << Problems();
    std::vector<Kind> kinds = seen_.ProblemKinds();
    // Any address the player can open says first that it connects.
    if (c.kinds.front() != Kind::kNoAddress) {
      ASSERT_FALSE(kinds.empty());
      EXPECT_EQ(kinds.front(), Kind::kConnecting);
      kinds.erase(kinds.begin());
    }
    EXPECT_EQ(kinds, c.kinds);
    if (c.kinds.front() == Kind::kCheckingConnection) {
      // Entry 0 is the connecting message, so the check's message comes at 1, ahead of the final
      // failure.
      EXPECT_EQ(seen_.problems[1].text,
                "Cannot play " + c.address + ": checking the connection to the server...");
    }
    const PlaybackProblem& last = seen_.problems.back();
    EXPECT_EQ(last.text, c.text);
    EXPECT_EQ(last.error.httpStatus, c.httpStatus);
    EXPECT_EQ(last.connect.outcome, c.connect);
    // Exactly one state is reported: a failed opening does not pass through paused or playing
    // first.
    EXPECT_EQ(seen_.states, std::vector{c.state});
    EXPECT_FALSE(seen_.Saw(PlaybackState::kPlaying));
    EXPECT_EQ(engine_->State(), PlaybackState::kStopped);
  }
}

TEST_F(PlaybackEngineTest, ListsTheAudioAndSubtitleTracksAndSelectsOne) {
  engine_->Open(TheClips().tracks);
  ASSERT_TRUE(Await(PlaybackState::kPlaying)) << Problems();
  // Languages and titles may arrive after playback has started, so the test waits for the last of
  // them instead of reading the list at once.
  ASSERT_TRUE(testsupport::Eventually([&] {
    return seen_.tracks.audio.size() == 2 && seen_.tracks.audio[1].language == "fr" &&
           !seen_.tracks.subtitles.empty() && !seen_.tracks.subtitles[0].language.empty();
  })) << seen_.tracks.audio.size()
      << " audio tracks";
  // A reference, so it follows every later report; the checks below look at the list as it is at
  // that moment.
  const TrackList& tracks = seen_.tracks;
  EXPECT_EQ(tracks.audio[0].language, "en");
  EXPECT_EQ(tracks.audio[0].title, "Main");
  EXPECT_EQ(tracks.audio[1].title, "Commentary");
  EXPECT_EQ(tracks.audio[1].index, 1);
  EXPECT_FALSE(tracks.audio[0].codec.empty()) << "the decoder names the format";
  ASSERT_EQ(tracks.subtitles.size(), 1u);
  EXPECT_EQ(tracks.subtitles[0].language, "de");
  EXPECT_EQ(tracks.currentAudio, 0);
  EXPECT_EQ(engine_->Tracks(), tracks);

  EXPECT_EQ(tracks.currentSubtitle, -1) << "subtitles are off until chosen";

  // The new choice is reported before SelectTrack returns, so it can be checked without waiting.
  EXPECT_TRUE(engine_->SelectTrack(TrackKind::kAudio, 1));
  EXPECT_EQ(seen_.tracks.currentAudio, 1);
  EXPECT_FALSE(engine_->SelectTrack(TrackKind::kAudio, 2)) << "there is no third";
  EXPECT_FALSE(engine_->SelectTrack(TrackKind::kAudio, -1)) << "sound is never off by a track";
  EXPECT_TRUE(engine_->SelectTrack(TrackKind::kSubtitle, 0));
  EXPECT_EQ(seen_.tracks.currentSubtitle, 0);
  // -1 is a valid choice for subtitles alone and turns them off; for audio it is refused above.
  // Otherwise a track must be in the list, so with one subtitle track index 1 is refused.
  EXPECT_TRUE(engine_->SelectTrack(TrackKind::kSubtitle, -1));
  EXPECT_EQ(seen_.tracks.currentSubtitle, -1) << "off again";
  EXPECT_FALSE(engine_->SelectTrack(TrackKind::kSubtitle, 1));

  engine_->Stop();
  EXPECT_EQ(seen_.tracks, TrackList{}) << "nothing plays, no tracks";
}

TEST_F(PlaybackEngineTest, LeavesNothingBehindWhenDestroyedMidPlay) {
  engine_->Open(TheClips().twoSeconds);
  ASSERT_TRUE(Await(PlaybackState::kPlaying)) << Problems();
  // The position timer is running once it has reported.
  const size_t reported = seen_.times.size();
  ASSERT_TRUE(testsupport::Eventually([&] { return seen_.times.size() > reported; }));

  // A reference of the test's own keeps the pipeline alive after the engine is gone, so that its
  // state and reference count can be examined.
  GstElement* pipeline = GST_ELEMENT(gst_object_ref(engine_->pipeline()));
  engine_.reset();
  // The engine has to stop the pipeline itself: releasing its reference alone would leave it
  // playing as long as someone else holds one.
  EXPECT_EQ(GST_STATE(pipeline), GST_STATE_NULL);
  EXPECT_EQ(GST_OBJECT_REFCOUNT_VALUE(pipeline), 1) << "ours alone";
  // A bus has one watch at most: another can be added once the engine's is gone.
  GstBus* bus = gst_element_get_bus(pipeline);
  // Returns 0 when the bus already has a watch, which is how one left behind by the engine would
  // be noticed.
  const guint watch = gst_bus_add_watch(
      bus, +[](GstBus*, GstMessage*, gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  EXPECT_NE(watch, 0u);
  // The test's watch holds the bus through the main loop, so it is removed before the reference is
  // given back.
  if (watch != 0) g_source_remove(watch);
  gst_object_unref(bus);
  gst_object_unref(pipeline);

  // Counts all reports, whatever their kind; a timer or message that outlived the engine would
  // raise it during the second that follows.
  const int reports = seen_.reports;
  EXPECT_TRUE(testsupport::Holds([&] { return seen_.reports == reports; }, 1s))
      << "no timer or message of the engine's came after it";
}

}  // namespace
}  // namespace player
