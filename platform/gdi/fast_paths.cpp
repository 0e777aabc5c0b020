#include "platform/gdi/fast_paths.h"

namespace gdi {
namespace {

bool fastPaths = true;  // the module runs on one thread

}  // namespace

bool FastPathsEnabled() {
  return fastPaths;
}

bool SetFastPathsEnabled(bool enabled) {
  const bool old = fastPaths;
  fastPaths = enabled;
  return old;
}

}  // namespace gdi
