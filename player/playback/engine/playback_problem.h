#pragma once
// What went wrong with a channel, in plain words for the person watching: the
// pipeline's error (its domain and code, an HTTP status, the plug-ins it found
// missing) and, where the pipeline cannot say why a connection failed, the
// outcome of a connection attempt of our own. Pure functions, no toolkit.
#include <string>
#include <string_view>
#include <vector>

namespace player {

// The error domains of the media framework; codes are its codes within them.
enum class ErrorDomain { kCore, kLibrary, kResource, kStream, kOther };

struct PipelineError {
  ErrorDomain domain = ErrorDomain::kOther;
  int code = 0;
  std::string text;                  // the framework's own one-line message
  int httpStatus = 0;                // the server's answer, 0 when there was none
  std::vector<std::string> missing;  // what was reported missing, e.g. "H.265 decoder"
  // The run failed having waited this long for the server's first answer with
  // the connection open (0 when it had an answer, or failed sooner).
  int unansweredSeconds = 0;
};

// How a connection attempt of our own to the channel's server ended.
enum class ConnectOutcome {
  kNotTried,
  kConnected,
  kRefused,
  kUnknownHost,
  kLookupFailed,  // no name server answered
  kTimedOut,
  kOther,
};
struct ConnectResult {
  ConnectOutcome outcome = ConnectOutcome::kNotTried;
  std::string detail;  // the system's words for kOther
  // kConnected: what the server answered when asked for the address itself,
  // when that was 400 or more; 0 when not asked, or answered well or not at all.
  int httpStatus = 0;
};

// The port a connection check uses for an address, 0 when the address is not
// one that a connection check can explain (files, unknown schemes).
int ConnectCheckPort(std::string_view uri);
// Whether the error leaves the reason for a failed connection unsaid, so that
// a connection check should find it out before the message is shown.
bool NeedsConnectCheck(const PipelineError& error, std::string_view uri);
// The message for a failed channel; address is the text that was handed over.
std::string DescribePlaybackError(std::string_view address, bool network,
                                  const PipelineError& error, const ConnectResult& connect);
// Why a channel failed, as the message says it after "Cannot play ADDRESS: "
// ("the server 10.0.0.1 refused the connection"), with no final stop.
std::string DescribeFailureReason(std::string_view address, bool network,
                                  const PipelineError& error, const ConnectResult& connect);
// From the hand-off to the first picture: "Connecting to NAME…"; name is the
// channel's name where the list gives one, else empty for the address's host
// (or the address itself when it has none).
std::string DescribeConnecting(std::string_view name, std::string_view address);
// A dropped channel waiting for its next attempt: "Connection lost: REASON.
// Reconnecting in N s (attempt K)…"; and the attempt under way.
std::string DescribeReconnectWait(std::string_view reason, int seconds, int attempt);
std::string DescribeReconnecting(int attempt);
// The message for a hand-off that holds no address the player can open.
std::string DescribeNoAddress(std::string_view text);
// The message at the end of a channel: a clip ends, a live stream stops.
std::string DescribeEnd(std::string_view address, bool live);

}  // namespace player
