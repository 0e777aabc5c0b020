#include "player/playback/engine/reconnect_rules.h"

#include <gst/gst.h>

namespace player {

namespace {
// Errors that say the stream itself is not one we can play: trying again
// would only fail the same way.
bool FormatFault(const PipelineError& error) {
  switch (error.domain) {
    case ErrorDomain::kCore:
      return error.code == GST_CORE_ERROR_MISSING_PLUGIN;
    case ErrorDomain::kStream:
      return error.code == GST_STREAM_ERROR_CODEC_NOT_FOUND ||
             error.code == GST_STREAM_ERROR_TYPE_NOT_FOUND ||
             error.code == GST_STREAM_ERROR_WRONG_TYPE || error.code == GST_STREAM_ERROR_DEMUX ||
             error.code == GST_STREAM_ERROR_DECODE || error.code == GST_STREAM_ERROR_FORMAT ||
             error.code == GST_STREAM_ERROR_DECRYPT || error.code == GST_STREAM_ERROR_DECRYPT_NOKEY;
    case ErrorDomain::kResource:
      return error.code == GST_RESOURCE_ERROR_NOT_AUTHORIZED;
    default:
      return false;
  }
}

bool StatusHeals(int status, bool live, bool fromSource) {
  if (status >= 500) return true;
  // A live playlist's segment that is gone was passed by the live edge; the
  // channel's own address gone is the channel gone.
  if (status == 404 || status == 410) return live && !fromSource;
  return status == 408 || status == 429;  // a timeout, too many requests
}
}  // namespace

bool FailureHeals(const FailedRun& run) {
  if (!run.network || !run.played) return false;
  if (!run.error.missing.empty() || FormatFault(run.error)) return false;
  if (run.error.httpStatus >= 400) {
    return StatusHeals(run.error.httpStatus, run.live, run.fromSource);
  }
  // Asked afresh, the channel's own address answered so.
  if (run.connect.httpStatus >= 400) return StatusHeals(run.connect.httpStatus, run.live, true);
  if (run.error.domain == ErrorDomain::kResource &&
      run.error.code == GST_RESOURCE_ERROR_NOT_FOUND) {
    return run.live && !run.fromSource;
  }
  return true;
}

bool EndHeals(bool network, bool live) {
  return network && live;
}

int ReconnectDelaySeconds(int attempt) {
  if (attempt <= 1) return 1;
  if (attempt >= 5) return 15;
  return 1 << (attempt - 1);
}

}  // namespace player
