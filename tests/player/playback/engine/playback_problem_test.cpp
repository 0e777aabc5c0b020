// The plain words for what became of a channel: each kind of failure the
// media framework reports, with and without a connection check of our own.
#include "player/playback/engine/playback_problem.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include "player/playback/engine/connection_check.h"

namespace player {
namespace {

constexpr const char* kHttp = "http://127.0.0.1:8080/clips/a.webm";

// Fills a PipelineError by position, so the order here must match the order of the struct's
// members. Status 0 stands for no HTTP status, and an empty missing list for no decoder named. The
// wait for an answer is not set here; Silent adds it.
PipelineError Err(ErrorDomain domain, int code, std::string text = "", int status = 0,
                  std::vector<std::string> missing = {}) {
  return PipelineError{domain, code, std::move(text), status, std::move(missing)};
}

// The error of a run that waited so long for the server's first answer.
PipelineError Silent(PipelineError error, int seconds) {
  // The error came by value, so the stream error shared by the table stays as it was and only the
  // row that calls this gets the wait.
  error.unansweredSeconds = seconds;
  return error;
}

struct Case {
  const char* name;
  std::string address;
  bool network;
  PipelineError error;
  ConnectResult connect;
  std::string expected;
};

// The rows pin which source of knowledge wins. An HTTP status in the error comes first: 404 beside
// a refused check still reads as not on the server. A bare stream failure takes its words from the
// connection check. The framework's own text appears only where nothing else gives a sentence.
TEST(PlaybackProblem, EachFailureInPlainWordsWithTheAddress) {
  const std::string head = std::string("Cannot play ") + kHttp + ": ";
  // A general failure whose text does not appear in the rows that use it, because the check result
  // picks the sentence. With kConnected alone the server broke off the connection; a 403 in the
  // check or 15 unanswered seconds changes that, while kRefused holds even after the 15 seconds.
  const auto stream =
      Err(ErrorDomain::kStream, GST_STREAM_ERROR_FAILED, "Internal data stream error.");
  // Each ConnectResult is named: g++ 12 at -O3 takes the exception cleanup of
  // brace-elided members for a read of uninitialised strings.
  const Case cases[] = {
      {"refused", kHttp, true, stream, ConnectResult{ConnectOutcome::kRefused, {}},
       head + "cannot connect: the server 127.0.0.1 refused the connection."},
      {"unknown host", "http://no-such.invalid/x.ts", true, stream,
       ConnectResult{ConnectOutcome::kUnknownHost, {}},
       "Cannot play http://no-such.invalid/x.ts: cannot connect: the host name no-such.invalid "
       "is unknown."},
      {"lookup failed", "https://tv.example/x.m3u8", true, stream,
       ConnectResult{ConnectOutcome::kLookupFailed, {}},
       "Cannot play https://tv.example/x.m3u8: cannot connect: the host name tv.example could "
       "not be looked up."},
      {"timed out", "http://user@10.1.2.3:81/x", true, stream,
       ConnectResult{ConnectOutcome::kTimedOut, {}},
       "Cannot play http://user@10.1.2.3:81/x: cannot connect: the server 10.1.2.3 did not answer "
       "in time."},
      {"other connect failure", kHttp, true, stream,
       ConnectResult{ConnectOutcome::kOther, "Network unreachable"},
       head + "cannot connect to 127.0.0.1 (Network unreachable)."},
      {"connected, then broken off", kHttp, true, stream,
       ConnectResult{ConnectOutcome::kConnected, {}},
       head + "the server 127.0.0.1 broke off the connection."},
      {"asked afresh, the address is refused", kHttp, true, stream,
       ConnectResult{ConnectOutcome::kConnected, {}, 403},
       head + "the server refuses to give it (HTTP 403 Forbidden)."},
      {"connected, and never an answer", kHttp, true, Silent(stream, 15),
       ConnectResult{ConnectOutcome::kConnected, {}},
       head + "the server 127.0.0.1 did not answer within 15 s."},
      {"a wait that ended in a refusal is a refusal", kHttp, true, Silent(stream, 15),
       ConnectResult{ConnectOutcome::kRefused, {}},
       head + "cannot connect: the server 127.0.0.1 refused the connection."},
      {"404", kHttp, true, Err(ErrorDomain::kResource, GST_RESOURCE_ERROR_NOT_FOUND, "", 404),
       ConnectResult{}, head + "it is not on the server (HTTP 404 Not Found)."},
      {"410", kHttp, true, Err(ErrorDomain::kResource, GST_RESOURCE_ERROR_NOT_FOUND, "", 410),
       ConnectResult{}, head + "it is not on the server (HTTP 410 Not Found)."},
      {"403", kHttp, true, Err(ErrorDomain::kResource, GST_RESOURCE_ERROR_READ, "", 403),
       ConnectResult{}, head + "the server refuses to give it (HTTP 403 Forbidden)."},
      {"401", kHttp, true, Err(ErrorDomain::kResource, GST_RESOURCE_ERROR_READ, "", 401),
       ConnectResult{}, head + "the server asks for a login (HTTP 401)."},
      {"503", kHttp, true, Err(ErrorDomain::kResource, GST_RESOURCE_ERROR_READ, "", 503),
       ConnectResult{}, head + "the server failed to give it (HTTP 503)."},
      {"418", kHttp, true, Err(ErrorDomain::kResource, GST_RESOURCE_ERROR_READ, "", 418),
       ConnectResult{}, head + "the server answered HTTP 418."},
      {"status wins over a connection check", kHttp, true,
       Err(ErrorDomain::kResource, GST_RESOURCE_ERROR_NOT_FOUND, "", 404),
       ConnectResult{ConnectOutcome::kRefused, {}},
       head + "it is not on the server (HTTP 404 Not Found)."},
      {"missing decoder named", kHttp, true,
       Err(ErrorDomain::kStream, GST_STREAM_ERROR_CODEC_NOT_FOUND, "", 0, {"H.265 decoder"}),
       ConnectResult{}, head + "this player cannot play its format, it has no H.265 decoder."},
      {"two missing decoders", kHttp, true,
       Err(ErrorDomain::kCore, GST_CORE_ERROR_MISSING_PLUGIN, "", 0,
           {"AV1 decoder", "Opus decoder"}),
       ConnectResult{},
       head + "this player cannot play its format, it has no AV1 decoder and Opus decoder."},
      {"three missing decoders", kHttp, true,
       Err(ErrorDomain::kStream, GST_STREAM_ERROR_CODEC_NOT_FOUND, "", 0, {"A", "B", "C"}),
       ConnectResult{}, head + "this player cannot play its format, it has no A, B and C."},
      {"missing decoder unnamed", kHttp, true,
       Err(ErrorDomain::kStream, GST_STREAM_ERROR_CODEC_NOT_FOUND), ConnectResult{},
       head + "this player lacks the decoder for its format."},
      {"not a media stream", kHttp, true,
       Err(ErrorDomain::kStream, GST_STREAM_ERROR_TYPE_NOT_FOUND), ConnectResult{},
       head + "it is not a video or sound stream this player knows."},
      {"damaged", kHttp, true, Err(ErrorDomain::kStream, GST_STREAM_ERROR_DEMUX), ConnectResult{},
       head + "the stream is damaged or in a form this player cannot read."},
      {"no such file", "/srv/tv/a.webm", false,
       Err(ErrorDomain::kResource, GST_RESOURCE_ERROR_NOT_FOUND, "Resource not found."),
       ConnectResult{}, "Cannot play /srv/tv/a.webm: there is no such file."},
      {"not on the server, no status", kHttp, true,
       Err(ErrorDomain::kResource, GST_RESOURCE_ERROR_NOT_FOUND), ConnectResult{},
       head + "it is not on the server."},
      {"not authorised", kHttp, true,
       Err(ErrorDomain::kResource, GST_RESOURCE_ERROR_NOT_AUTHORIZED), ConnectResult{},
       head + "access is not allowed."},
      {"anything else keeps the framework's words", "rtsp://cam/1", true,
       Err(ErrorDomain::kLibrary, GST_LIBRARY_ERROR_INIT, "Could not initialize library. "),
       ConnectResult{}, "Cannot play rtsp://cam/1: Could not initialize library."},
      {"the framework's words, without what it adds for developers", kHttp, true,
       Err(ErrorDomain::kResource, GST_RESOURCE_ERROR_SEEK,
           "Server does not support seeking.: ../ext/soup/gstsouphttpsrc.c(1948): "
           "gst_soup_http_src_got_headers (): "
           "/GstPlayBin:p/GstURIDecodeBin:u/GstSoupHTTPSrc:source\n"
           "more"),
       ConnectResult{}, head + "Server does not support seeking."},
      {"no words at all", "udp://239.0.0.1:5004", true, Err(ErrorDomain::kOther, 0),
       ConnectResult{}, "Cannot play udp://239.0.0.1:5004: the player failed."},
  };
  // The timed-out row has a user and a port in its address: the address is repeated whole, but the
  // server is named by its host alone. The framework's text is cut too: the seek message ends
  // before the source file and element path, and the library message loses its trailing space.
  for (const Case& c : cases) {
    // EXPECT_EQ lets the loop go on after a mismatch, so one run shows every broken row, each by
    // its name.
    EXPECT_EQ(DescribePlaybackError(c.address, c.network, c.error, c.connect), c.expected)
        << c.name;
  }
}

// Each row asks two separate things: whether the error leaves room for a check, and which port the
// address would be tried on. The answers are independent, as the 404 and decoder rows show: no
// check is needed, yet the port is 80.
TEST(PlaybackProblem, AConnectionCheckOnlyWhereTheFrameworkLeavesTheReasonUnsaid) {
  struct Check {
    const char* name;
    std::string uri;
    PipelineError error;
    bool needed;
    // The scheme's default port, not the one written in the address: kHttp names 8080 and still
    // expects 80, https gives 443 and rtsp 554. 0 means there is no server to connect to, as for a
    // file, udp or an address with no host.
    int port;
  };
  // The same stream failure gives true for http and https but false for udp and for an address
  // with no host, so the error alone does not decide.
  const Check checks[] = {
      {"silent stream failure over http", kHttp, Err(ErrorDomain::kStream, GST_STREAM_ERROR_FAILED),
       true, 80},
      {"https", "https://tv.example/a.m3u8", Err(ErrorDomain::kStream, GST_STREAM_ERROR_FAILED),
       true, 443},
      {"rtsp cannot open", "rtsp://cam.local/live",
       Err(ErrorDomain::kResource, GST_RESOURCE_ERROR_OPEN_READ_WRITE), true, 554},
      {"read failure", kHttp, Err(ErrorDomain::kResource, GST_RESOURCE_ERROR_READ), true, 80},
      {"with a status the server spoke", kHttp,
       Err(ErrorDomain::kResource, GST_RESOURCE_ERROR_NOT_FOUND, "", 404), false, 80},
      {"a decoder problem", kHttp, Err(ErrorDomain::kStream, GST_STREAM_ERROR_CODEC_NOT_FOUND),
       false, 80},
      {"a damaged stream", kHttp, Err(ErrorDomain::kStream, GST_STREAM_ERROR_DECODE), false, 80},
      {"a file", "file:///srv/a.webm", Err(ErrorDomain::kResource, GST_RESOURCE_ERROR_NOT_FOUND),
       false, 0},
      {"udp has no server to ask", "udp://239.0.0.1:5004",
       Err(ErrorDomain::kStream, GST_STREAM_ERROR_FAILED), false, 0},
      {"no host", "http:///x", Err(ErrorDomain::kStream, GST_STREAM_ERROR_FAILED), false, 0},
  };
  for (const Check& c : checks) {
    EXPECT_EQ(NeedsConnectCheck(c.error, c.uri), c.needed) << c.name;
    EXPECT_EQ(ConnectCheckPort(c.uri), c.port) << c.name;
  }
}

TEST(PlaybackProblem, NoAddressAndTheEnd) {
  EXPECT_EQ(DescribeNoAddress(""), "No channel address: the channel link handed over was empty.");
  // Spaces and tabs count as nothing, so this gives the same sentence as the empty string and not
  // a quoted blank.
  EXPECT_EQ(DescribeNoAddress("  \t"),
            "No channel address: the channel link handed over was empty.");
  EXPECT_EQ(DescribeNoAddress("Done"),
            "No channel address: \"Done\" is not an address this player can open.");
  // With the flag false the address is left out and the one word is the whole text; with true the
  // sentence names the address.
  EXPECT_EQ(DescribeEnd(kHttp, false), "Ended");
  EXPECT_EQ(DescribeEnd("http://h/live.m3u8", true), "The stream http://h/live.m3u8 ended.");
}

TEST(PlaybackProblem, WaitingSaysWhatThePlayerDoes) {
  // A channel name wins over the address. The escape is one ellipsis character, so three dots in
  // its place would fail the comparison.
  EXPECT_EQ(DescribeConnecting("Arte HD", kHttp), "Connecting to Arte HD\u2026");
  // Without a name the host is shown, stripped of user, port and path.
  EXPECT_EQ(DescribeConnecting("", "http://user@tv.example:8080/a.m3u8"),
            "Connecting to tv.example\u2026");
  // A plain path has no host to show, so it appears whole.
  EXPECT_EQ(DescribeConnecting("", "/srv/tv/a.webm"), "Connecting to /srv/tv/a.webm\u2026");
  const PipelineError refused = Err(ErrorDomain::kStream, GST_STREAM_ERROR_FAILED);
  // DescribeFailureReason leaves out the opening that names the address and closes with a full
  // stop, so its result can stand inside the longer sentence. The arguments 4 and 3 are the
  // seconds and the attempt, the same pair that ReconnectDelaySeconds gives for a third attempt.
  EXPECT_EQ(
      DescribeReconnectWait(
          DescribeFailureReason(kHttp, true, refused, ConnectResult{ConnectOutcome::kRefused, {}}),
          4, 3),
      "Connection lost: cannot connect: the server 127.0.0.1 refused the connection. "
      "Reconnecting in 4 s (attempt 3)\u2026");
  EXPECT_EQ(DescribeReconnecting(3), "Connection lost. Reconnecting (attempt 3)\u2026");
}

// Domain and code mean something only together: GLib numbers the codes of each domain on its own,
// so equal numbers in the resolver's and the I/O domain are different errors.
TEST(ConnectCheckErrors, EachSystemErrorBecomesAnOutcome) {
  struct Row {
    GQuark domain;
    int code;
    ConnectOutcome outcome;
  };
  const Row rows[] = {
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, ConnectOutcome::kRefused},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, ConnectOutcome::kTimedOut},
      {G_IO_ERROR, G_IO_ERROR_HOST_NOT_FOUND, ConnectOutcome::kUnknownHost},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, ConnectOutcome::kUnknownHost},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE, ConnectOutcome::kLookupFailed},
      {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, ConnectOutcome::kOther},
  };
  for (const Row& r : rows) {
    // The test owns this error. GLib copies the text, and g_error_free below releases both once
    // the expectations are done.
    GError* error = g_error_new_literal(r.domain, r.code, "system words");
    const ConnectResult result = ClassifyConnectError(error);
    EXPECT_EQ(result.outcome, r.outcome) << g_quark_to_string(r.domain) << " " << r.code;
    // Only kOther carries the system's words, which its sentence puts in brackets; the other
    // outcomes have fixed sentences and an empty detail.
    EXPECT_EQ(result.detail, r.outcome == ConnectOutcome::kOther ? "system words" : "");
    g_error_free(error);
  }
  // No error at all means the connection was made.
  EXPECT_EQ(ClassifyConnectError(nullptr).outcome, ConnectOutcome::kConnected);
}

}  // namespace
}  // namespace player
