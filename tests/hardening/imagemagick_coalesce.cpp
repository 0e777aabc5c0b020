#include "tests/hardening/imagemagick_coalesce.h"

namespace hardening {

std::optional<std::vector<std::vector<uint32_t>>> CoalesceOverBlack(const std::vector<uint8_t>& gif,
                                                                    int width, int height,
                                                                    int frames) {
  // -coalesce gives every frame the whole screen, transparent where nothing
  // was drawn; -alpha remove flattens each over the background colour.
  const auto raw = testsupport::ConvertGif(
      gif, "", "-coalesce -background black -alpha remove -alpha off -depth 8 rgb:-");
  if (!raw) return std::nullopt;
  const size_t perFrame = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (raw->size() != perFrame * 3 * static_cast<size_t>(frames)) return std::nullopt;
  std::vector<std::vector<uint32_t>> out(static_cast<size_t>(frames));
  for (size_t f = 0; f < out.size(); ++f) {
    out[f].resize(perFrame);
    for (size_t i = 0; i < perFrame; ++i) {
      const uint8_t* p = raw->data() + 3 * (f * perFrame + i);
      out[f][i] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
  }
  return out;
}

}  // namespace hardening
