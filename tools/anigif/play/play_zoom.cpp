/*
 * Picks a whole zoom from the picture's size unless one was requested.
 */
#include "tools/anigif/play/play_zoom.h"

#include <algorithm>

namespace anigif_play {

int PlayZoom(int width, int height, int requested) {
  if (requested > 0) return requested;
  const int shorter = std::max(1, std::min(width, height));
  const int longer = std::max(1, std::max(width, height));
  const int wanted = (kMinShortSide + shorter - 1) / shorter;  // rounded up
  const int fits = kMaxSide / longer;
  // For 100 x 2000, wanted is 3 and fits is 2, giving 2.
  return std::max(1, std::min(wanted, fits));
}

}  // namespace anigif_play
