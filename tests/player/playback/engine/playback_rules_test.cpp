// The playback's decisions on their own: what buffering reports lead to, which
// states the viewer is told, and where a seek may go.
#include "player/playback/engine/playback_rules.h"

#include <gtest/gtest.h>

#include <optional>

namespace player {
namespace {

using Move = BufferingStep::Move;

// A live source or a stopped player ignores the report. Otherwise the percent is held within 0 to
// 100; below 100 the move is a pause and at 100 it is play, but only if the viewer wants playing.
TEST(PlaybackRules, BufferingHoldsThePlaybackUntilTheBufferIsFull) {
  struct Case {
    const char* name;
    // last is the percent before this report, with -1 for none yet, so a first report held to 0
    // still counts as new.
    int reported, last;
    bool live, stopped, wantPlaying;
    bool ignored;
    int percent;
    // newPercent compares the held value with last: 150 after 100 becomes 100 and is not new, yet
    // the move is still kPlay. In the same way 45 after 45 asks for the pause again.
    bool newPercent, filling;
    Move move;
  };
  const Case cases[] = {
      {"a live source plays what arrives", 20, -1, true, false, true, true, 0, false, false,
       Move::kNone},
      {"nothing plays", 20, -1, false, true, true, true, 0, false, false, Move::kNone},
      {"the first report", 45, -1, false, false, true, false, 45, true, true, Move::kPause},
      {"the same again is asked again", 45, 45, false, false, true, false, 45, false, true,
       Move::kPause},
      {"full", 100, 45, false, false, true, false, 100, true, false, Move::kPlay},
      {"beyond full", 150, 100, false, false, true, false, 100, false, false, Move::kPlay},
      {"below empty", -5, -1, false, false, true, false, 0, true, true, Move::kPause},
      {"paused by the viewer: left paused", 30, -1, false, false, false, false, 30, true, true,
       Move::kNone},
      {"paused by the viewer, full: not started", 100, 30, false, false, false, false, 100, true,
       false, Move::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BufferingStep step =
        StepForBuffering(c.reported, c.last, c.live, c.stopped, c.wantPlaying);
    EXPECT_EQ(step.ignored, c.ignored);
    // The other members of an ignored step are not part of the rule; the table fills them only to
    // complete the row.
    if (c.ignored) continue;
    EXPECT_EQ(step.percent, c.percent);
    EXPECT_EQ(step.newPercent, c.newPercent);
    EXPECT_EQ(step.filling, c.filling);
    EXPECT_EQ(step.move, c.move);
  }
}

// Reaching kPaused while the buffer fills and playing is still wanted is the player's own pause,
// so running stays true and nothing is told. Without the filling the same state is told and
// running is false.
TEST(PlaybackRules, APauseToFillTheBufferIsNoPauseOfTheViewers) {
  using S = PlaybackState;
  struct Case {
    const char* name;
    PlaybackState reached;
    bool filling, wantPlaying;
    bool running;
    // An empty value means that this step tells the viewer nothing.
    std::optional<PlaybackState> told;
  };
  const Case cases[] = {
      {"playing", S::kPlaying, false, true, true, S::kPlaying},
      {"playing while the buffer fills", S::kPlaying, true, true, true, S::kPlaying},
      {"paused to fill the buffer", S::kPaused, true, true, true, std::nullopt},
      {"paused by the viewer while it fills", S::kPaused, true, false, false, S::kPaused},
      {"paused by the viewer", S::kPaused, false, false, false, S::kPaused},
      {"prerolled on the way to playing", S::kPaused, false, true, false, S::kPaused},
      {"below PAUSED: told by whoever stopped it", S::kStopped, false, true, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StateStep step = StepForState(c.reached, c.filling, c.wantPlaying);
    EXPECT_EQ(step.running, c.running);
    EXPECT_EQ(step.told, c.told);
  }
}

// The target is held between 0 and the duration: 15 s in a stream of 10 s goes to 10 s, and -3 s
// goes to 0.
TEST(PlaybackRules, ASeekGoesWithinTheStreamOrNowhere) {
  // Times are in nanoseconds, GStreamer's clock unit.
  constexpr int64_t kSecond = 1000000000;
  struct Case {
    const char* name;
    int64_t requested;
    bool prerolled;
    // Both 0 and -1 stand for no known length, and then there is no target even if the pipeline
    // says it can seek.
    int64_t duration;
    bool seekable;
    std::optional<int64_t> target;
  };
  const Case cases[] = {
      {"within", 5 * kSecond, true, 10 * kSecond, true, 5 * kSecond},
      {"past the end", 15 * kSecond, true, 10 * kSecond, true, 10 * kSecond},
      {"before the start", -3 * kSecond, true, 10 * kSecond, true, 0},
      {"not prerolled", 5 * kSecond, false, 10 * kSecond, true, std::nullopt},
      {"live: no duration", 5 * kSecond, true, 0, true, std::nullopt},
      {"live: unknown duration", 5 * kSecond, true, -1, true, std::nullopt},
      {"the pipeline cannot seek", 5 * kSecond, true, 10 * kSecond, false, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SeekTarget(c.requested, c.prerolled, c.duration, c.seekable), c.target) << c.name;
  }
}

}  // namespace
}  // namespace player
