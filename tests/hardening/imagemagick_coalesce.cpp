/*
 * Runs ImageMagick's convert as a separate process to get reference frames for a GIF. The input
 * goes through a temporary file, and raw RGB comes back through a pipe, all frames end to end
 * without headers. Only the caller's width, height and frame count tell where a frame starts, so
 * the total length is checked before slicing.
 */
#include "tests/hardening/imagemagick_coalesce.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace hardening {

std::string ImageMagickConvert() {
  for (const char* candidate : {"/usr/bin/convert", "/usr/local/bin/convert"}) {
    if (access(candidate, X_OK) == 0) return candidate;
  }
  return {};
}

std::optional<std::vector<std::vector<uint32_t>>> CoalesceOverBlack(const std::vector<uint8_t>& gif,
                                                                    int width, int height,
                                                                    int frames) {
  const std::string convert = ImageMagickConvert();
  if (convert.empty()) return std::nullopt;
  char path[] = "/tmp/velmora-coalesce-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return std::nullopt;
  // mkstemp has already created the file under a unique name; the stream below reopens it by path.
  close(fd);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(gif.data()), static_cast<std::streamsize>(gif.size()));
  }
  // -coalesce gives every frame the whole screen, transparent where nothing
  // was drawn; -alpha remove flattens each over the background colour.
  const std::string command = convert + " 'gif:" + path +
                              "' -coalesce -background black -alpha remove -alpha off -depth 8 "
                              "rgb:- 2>/dev/null";
  std::vector<uint8_t> raw;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) raw.insert(raw.end(), buf, buf + n);
    // A nonzero exit discards partial output, so the size check below refuses it.
    if (pclose(pipe) != 0) raw.clear();
  }
  std::filesystem::remove(path);
  const size_t perFrame = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (raw.size() != perFrame * 3 * static_cast<size_t>(frames)) return std::nullopt;
  std::vector<std::vector<uint32_t>> out(static_cast<size_t>(frames));
  for (size_t f = 0; f < out.size(); ++f) {
    out[f].resize(perFrame);
    for (size_t i = 0; i < perFrame; ++i) {
      // Three bytes per pixel: with 4 x 3 frames, pixel 5 of frame 1 starts at 3 * (12 + 5) = 51.
      const uint8_t* p = raw.data() + 3 * (f * perFrame + i);
      out[f][i] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
  }
  return out;
}

}  // namespace hardening
