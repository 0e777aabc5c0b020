#pragma once
// ImageMagick's command-line converter as an independent reader of GIF
// streams: the tests compare what it makes of a stream with what we make of it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// The convert program, empty when ImageMagick is not installed.
std::string ImageMagickConvert();

// Runs `convert 'gif:FILE<frames>' <arguments>` over the stream written to a
// file of its own and returns what it printed on standard output; nothing when
// convert is not installed or fails. frames selects images ("[0]"; empty for
// all); arguments are given to the shell as they are.
std::optional<std::vector<uint8_t>> ConvertGif(const std::vector<uint8_t>& gif,
                                               std::string_view frames, std::string_view arguments);

}  // namespace testsupport
