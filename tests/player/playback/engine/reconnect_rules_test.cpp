// Which failures of a channel are tried again, and how long the player waits
// between the attempts.
#include "player/playback/engine/reconnect_rules.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <vector>

namespace player {
namespace {

// Sets the members by name, so the list of missing plug-ins stays empty and the text keeps its
// default unless a case fills them in.
PipelineError Error(ErrorDomain domain, int code, int httpStatus = 0) {
  PipelineError error;
  error.domain = domain;
  error.code = code;
  error.httpStatus = httpStatus;
  return error;
}

ConnectResult Connect(ConnectOutcome outcome) {
  ConnectResult result;
  result.outcome = outcome;
  return result;
}

// A run heals only if it came over the network, had played, and failed in a way that may pass.
// HTTP 500, 503 and 429 may pass; 400, 401 and 403 do not, and neither do missing decoders or
// damaged data.
TEST(ReconnectRules, OnlyWhatCanHealIsTriedAgain) {
  constexpr auto kResource = ErrorDomain::kResource;
  constexpr auto kStream = ErrorDomain::kStream;
  const PipelineError flow = Error(kStream, GST_STREAM_ERROR_FAILED);
  const PipelineError read = Error(kResource, GST_RESOURCE_ERROR_READ);
  struct Case {
    const char* name;
    // The flags after the error and the check are, in order: network, has played, live, and failed
    // at the channel's own address. The rows that build a FailedRun directly depend on that order.
    FailedRun run;
    bool heals;
  };
  // A live network channel that played, failing as the case says.
  auto live = [](PipelineError error, ConnectResult connect = {}, bool fromSource = false) {
    // Only the last flag varies here. With it false, a 404 or 410 concerns a segment of a live
    // channel and heals; with it true, a 404 means the channel's own address is gone and does not.
    return FailedRun{error, connect, true, true, true, fromSource};
  };
  PipelineError missingPlugin = Error(ErrorDomain::kCore, GST_CORE_ERROR_MISSING_PLUGIN);
  PipelineError namedMissing = read;
  // Added to a read error, which heals in other rows, so this case shows that a named missing
  // plug-in is enough to stop the retry.
  namedMissing.missing = {"H.265 decoder"};
  // A status found by the check counts as well: with the server reached, the bare flow failure
  // heals with 503 but not with 401 or 404.
  const Case cases[] = {
      {"refused", live(flow, Connect(ConnectOutcome::kRefused)), true},
      {"reset: the server took the connection and broke it off",
       live(read, Connect(ConnectOutcome::kConnected)), true},
      {"timed out", live(read, Connect(ConnectOutcome::kTimedOut)), true},
      {"no name server", live(flow, Connect(ConnectOutcome::kLookupFailed)), true},
      {"HTTP 503", live(Error(kResource, GST_RESOURCE_ERROR_READ, 503)), true},
      {"HTTP 500 of the channel itself",
       live(Error(kResource, GST_RESOURCE_ERROR_READ, 500), {}, true), true},
      {"HTTP 404 of a live segment", live(Error(kResource, GST_RESOURCE_ERROR_NOT_FOUND, 404)),
       true},
      {"HTTP 410 of a live segment", live(Error(kResource, GST_RESOURCE_ERROR_NOT_FOUND, 410)),
       true},
      {"a live segment not found, with no status",
       live(Error(kResource, GST_RESOURCE_ERROR_NOT_FOUND)), true},
      {"HTTP 404 of the channel's own address",
       live(Error(kResource, GST_RESOURCE_ERROR_NOT_FOUND, 404), {}, true), false},
      {"HTTP 404 of a clip's part",
       FailedRun{Error(kResource, GST_RESOURCE_ERROR_NOT_FOUND, 404), {}, true, true, false, false},
       false},
      {"HTTP 401", live(Error(kResource, GST_RESOURCE_ERROR_READ, 401)), false},
      {"asked afresh, the channel's address wants a login",
       live(flow, ConnectResult{ConnectOutcome::kConnected, {}, 401}), false},
      {"asked afresh, the channel's address is gone",
       live(flow, ConnectResult{ConnectOutcome::kConnected, {}, 404}), false},
      {"asked afresh, the server fails",
       live(flow, ConnectResult{ConnectOutcome::kConnected, {}, 503}), true},
      {"HTTP 403", live(Error(kResource, GST_RESOURCE_ERROR_READ, 403)), false},
      {"HTTP 400", live(Error(kResource, GST_RESOURCE_ERROR_READ, 400)), false},
      {"HTTP 429", live(Error(kResource, GST_RESOURCE_ERROR_READ, 429)), true},
      {"not authorized", live(Error(kResource, GST_RESOURCE_ERROR_NOT_AUTHORIZED)), false},
      {"a missing plug-in", live(missingPlugin), false},
      {"a plug-in reported missing", live(namedMissing), false},
      {"no decoder", live(Error(kStream, GST_STREAM_ERROR_CODEC_NOT_FOUND)), false},
      {"not a stream we know", live(Error(kStream, GST_STREAM_ERROR_TYPE_NOT_FOUND)), false},
      {"damaged", live(Error(kStream, GST_STREAM_ERROR_DECODE)), false},
      {"a clip cut off mid-way",
       FailedRun{read, Connect(ConnectOutcome::kConnected), true, true, false, false}, true},
      {"never played: the first failure waits for the viewer",
       FailedRun{flow, Connect(ConnectOutcome::kRefused), true, false, true, false}, false},
      {"a file", FailedRun{read, {}, false, true, false, false}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureHeals(c.run), c.heals) << c.name;
  }
}

// The arguments are network and live, in that order, and both must hold.
TEST(ReconnectRules, OnlyALiveNetworkStreamThatEndsHasDropped) {
  EXPECT_TRUE(EndHeals(true, true));
  EXPECT_FALSE(EndHeals(true, false)) << "a clip's end is its end";
  EXPECT_FALSE(EndHeals(false, true)) << "a local live source ends when it ends";
}

// Attempts count from 1. The pauses run 1, 2, 4, 8 and then 15, because the next doubling, 16,
// would pass the limit.
TEST(ReconnectRules, ThePauseDoublesToFifteenSecondsAndStaysThere) {
  std::vector<int> pauses;
  for (int attempt = 1; attempt <= 8; ++attempt) pauses.push_back(ReconnectDelaySeconds(attempt));
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(pauses, (std::vector{1, 2, 4, 8, 15, 15, 15, 15}));
}

}  // namespace
}  // namespace player
