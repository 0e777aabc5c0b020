/*
 * Hands a GIF stream to the converter through a temporary file and a shell pipe, and collects its
 * standard output as bytes. The folder object outlives the pipe, so the input file exists while
 * the program runs and goes on every return path.
 */
#include "tests/support/imagemagick_convert.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "tests/support/temp_folder.h"

namespace testsupport {

std::string ImageMagickConvert() {
  for (const char* candidate : {"/usr/bin/convert", "/usr/local/bin/convert"}) {
    if (access(candidate, X_OK) == 0) return candidate;
  }
  return {};
}

std::optional<std::vector<uint8_t>> ConvertGif(const std::vector<uint8_t>& gif,
                                               std::string_view frames,
                                               std::string_view arguments) {
  const std::string convert = ImageMagickConvert();
  if (convert.empty()) return std::nullopt;
  const TempFolder folder("velmora-convert");
  const std::string path = folder.Path("in.gif");
  {
    // Leaving this scope closes the file, which flushes the buffered bytes before convert opens
    // it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(gif.data()), static_cast<std::streamsize>(gif.size()));
    if (!out) return std::nullopt;
  }
  std::string command = convert;
  // Appended piece by piece: "literal" + temporary makes g++ 12 at -O3 warn
  // falsely about overlapping copies (-Wrestrict) inside std::string.
  command.append(" 'gif:").append(path).append(frames).append("' ");
  command.append(arguments).append(" 2>/dev/null");
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::vector<uint8_t> printed;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) printed.insert(printed.end(), buf, buf + n);
  // The pipe is drained first, since pclose waits for a child that could itself be blocked on a
  // full pipe.
  if (pclose(pipe) != 0) return std::nullopt;
  return printed;
}

}  // namespace testsupport
