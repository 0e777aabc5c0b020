/*
 * Turns a failed or waiting playback run into one sentence for the viewer. The functions keep no
 * state: each works from the address, the pipeline's error and the result of a connection check.
 * NeedsConnectCheck and ConnectCheckPort tell whether such a check can add anything and which port
 * it falls to. DescribeFailureReason then picks the most specific cause it can find as a bare
 * clause, which DescribePlaybackError and DescribeReconnectWait put inside a full sentence. The
 * reasons therefore start in lower case and carry no final stop.
 */
#include "player/playback/engine/playback_problem.h"

#include <gst/gst.h>

#include <algorithm>
#include <cctype>

namespace player {

namespace {
std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which plain
  // char can give for bytes above 127.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The result is a view into uri, valid only as long as that text is. Text without a colon, such as
// an absolute path, gives an empty scheme.
std::string_view Scheme(std::string_view uri) {
  const size_t colon = uri.find(':');
  return colon == std::string_view::npos ? std::string_view{} : uri.substr(0, colon);
}

// The host part of an address with an authority ("scheme://host:port/..."),
// empty when there is none.
std::string Host(std::string_view uri) {
  const size_t start = uri.find("://");
  if (start == std::string_view::npos) return {};
  std::string_view rest = uri.substr(start + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  // An IPv6 host keeps its brackets, since its own colons would end it early at the port search
  // below. With no closing bracket, npos + 1 wraps to 0 and the host is empty.
  if (!rest.empty() && rest.front() == '[') return std::string(rest.substr(0, rest.find(']') + 1));
  return std::string(rest.substr(0, rest.find(':')));
}

std::string HttpReason(int status) {
  const std::string code = "HTTP " + std::to_string(status);
  if (status == 404 || status == 410) return "it is not on the server (" + code + " Not Found)";
  if (status == 401 || status == 407) return "the server asks for a login (" + code + ")";
  if (status == 403) return "the server refuses to give it (" + code + " Forbidden)";
  // The named 4xx codes are handled above, so what falls past this line, such as 400 or 429, is
  // told by its number alone.
  if (status >= 500) return "the server failed to give it (" + code + ")";
  return "the server answered " + code;
}

std::string ConnectReason(const ConnectResult& connect, std::string_view uri) {
  const std::string host = Host(uri);
  switch (connect.outcome) {
    case ConnectOutcome::kRefused:
      return "cannot connect: the server " + host + " refused the connection";
    case ConnectOutcome::kUnknownHost:
      return "cannot connect: the host name " + host + " is unknown";
    case ConnectOutcome::kLookupFailed:
      return "cannot connect: the host name " + host + " could not be looked up";
    case ConnectOutcome::kTimedOut:
      return "cannot connect: the server " + host + " did not answer in time";
    case ConnectOutcome::kOther:
      return "cannot connect to " + host +
             (connect.detail.empty() ? std::string() : " (" + connect.detail + ")");
    // The caller asks only after a check that ran and did not connect, so kNotTried and kConnected
    // do not get here from it.
    default:
      return {};
  }
}

// A missing plug-in by the name the framework gives it: "H.265 decoder".
std::string MissingReason(const std::vector<std::string>& missing) {
  if (missing.empty()) return "this player lacks the decoder for its format";
  std::string names;
  for (size_t i = 0; i < missing.size(); ++i) {
    // Three names join as "A, B and C", two as "A and B".
    if (i > 0) names += i + 1 == missing.size() ? " and " : ", ";
    names += missing[i];
  }
  return "this player cannot play its format, it has no " + names;
}

std::string WithoutFinalStop(std::string text) {
  while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
  return text;
}
}  // namespace

// Goes by the scheme alone, without reading a port written in the address. 0 means there is
// nothing to connect to: no host, or a scheme not listed here.
int ConnectCheckPort(std::string_view uri) {
  const std::string scheme = Lower(Scheme(uri));
  if (Host(uri).empty()) return 0;
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  if (scheme == "rtsp" || scheme == "rtspt") return 554;
  return 0;
}

bool NeedsConnectCheck(const PipelineError& error, std::string_view uri) {
  // An HTTP status proves that the server was reached and answered, so a connection check would
  // tell nothing new.
  if (error.httpStatus != 0 || ConnectCheckPort(uri) == 0) return false;
  switch (error.domain) {
    case ErrorDomain::kStream:
      // A source that fails without a word ends its stream with a flow error.
      return error.code == GST_STREAM_ERROR_FAILED;
    case ErrorDomain::kResource:
      return error.code == GST_RESOURCE_ERROR_OPEN_READ ||
             error.code == GST_RESOURCE_ERROR_OPEN_READ_WRITE ||
             error.code == GST_RESOURCE_ERROR_READ || error.code == GST_RESOURCE_ERROR_FAILED ||
             error.code == GST_RESOURCE_ERROR_NOT_FOUND;
    default:
      return false;
  }
}

std::string DescribeFailureReason(std::string_view address, bool network,
                                  const PipelineError& error, const ConnectResult& connect) {
  // The order of the tests decides the message. A status or a failed connection names the cause,
  // while the pipeline's error may be only its generic consequence, so those go first. Statuses
  // below 400, including 0 for none, fall through.
  if (error.httpStatus >= 400) return HttpReason(error.httpStatus);
  if (connect.httpStatus >= 400) return HttpReason(connect.httpStatus);
  if (connect.outcome != ConnectOutcome::kNotTried &&
      connect.outcome != ConnectOutcome::kConnected) {
    return ConnectReason(connect, address);
  }
  // Error codes are numbered separately in each domain, so a code means something only together
  // with its domain.
  const bool missingDecoder =
      (error.domain == ErrorDomain::kCore && error.code == GST_CORE_ERROR_MISSING_PLUGIN) ||
      (error.domain == ErrorDomain::kStream && error.code == GST_STREAM_ERROR_CODEC_NOT_FOUND);
  if (missingDecoder) return MissingReason(error.missing);
  if (error.domain == ErrorDomain::kStream && (error.code == GST_STREAM_ERROR_TYPE_NOT_FOUND ||
                                               error.code == GST_STREAM_ERROR_WRONG_TYPE)) {
    return "it is not a video or sound stream this player knows";
  }
  if (error.domain == ErrorDomain::kStream &&
      (error.code == GST_STREAM_ERROR_DEMUX || error.code == GST_STREAM_ERROR_DECODE ||
       error.code == GST_STREAM_ERROR_FORMAT)) {
    return "the stream is damaged or in a form this player cannot read";
  }
  // Must stay ahead of the kConnected case below, which would otherwise report a missing item as a
  // broken connection.
  if (error.domain == ErrorDomain::kResource && error.code == GST_RESOURCE_ERROR_NOT_FOUND) {
    return network ? "it is not on the server" : "there is no such file";
  }
  if (error.domain == ErrorDomain::kResource && error.code == GST_RESOURCE_ERROR_NOT_AUTHORIZED) {
    return "access is not allowed";
  }
  if (network && connect.outcome == ConnectOutcome::kConnected) {
    // The server took the connection: it either sent nothing at all or stopped.
    if (error.unansweredSeconds > 0) {
      return "the server " + Host(address) + " did not answer within " +
             std::to_string(error.unansweredSeconds) + " s";
    }
    return "the server " + Host(address) + " broke off the connection";
  }
  // The framework's own words, without what some elements append for
  // developers (the source file, the element's path), after the first line.
  std::string words = error.text.substr(0, error.text.find('\n'));
  // Cutting at the stop drops it too: "Could not read.: a.c(12)" becomes "Could not read".
  if (const size_t developer = words.find(".: "); developer != std::string::npos) {
    words.resize(developer);
  }
  // The sentence built around the reason adds its own stop, so one left here would show twice.
  const std::string text = WithoutFinalStop(words);
  return text.empty() ? std::string("the player failed") : text;
}

std::string DescribePlaybackError(std::string_view address, bool network,
                                  const PipelineError& error, const ConnectResult& connect) {
  return "Cannot play " + std::string(address) + ": " +
         DescribeFailureReason(address, network, error, connect) + ".";
}

std::string DescribeConnecting(std::string_view name, std::string_view address) {
  std::string shown(name);
  if (shown.empty()) shown = Host(address);
  if (shown.empty()) shown = address;
  return "Connecting to " + shown + "\u2026";
}

std::string DescribeReconnectWait(std::string_view reason, int seconds, int attempt) {
  return "Connection lost: " + std::string(reason) + ". Reconnecting in " +
         std::to_string(seconds) + " s (attempt " + std::to_string(attempt) + ")\u2026";
}

std::string DescribeReconnecting(int attempt) {
  return "Connection lost. Reconnecting (attempt " + std::to_string(attempt) + ")\u2026";
}

std::string DescribeNoAddress(std::string_view text) {
  bool blank = true;
  // Empty text never enters the loop and so counts as blank, like text of spaces only.
  for (unsigned char c : text) blank = blank && std::isspace(c);
  if (blank) return "No channel address: the channel link handed over was empty.";
  return "No channel address: \"" + std::string(text) +
         "\" is not an address this player can open.";
}

// A clip's end is no failure, so its message leaves the address out.
std::string DescribeEnd(std::string_view address, bool live) {
  if (live) return "The stream " + std::string(address) + " ended.";
  return "Ended";
}

}  // namespace player
