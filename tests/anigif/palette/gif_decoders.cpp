/*
 * Turns an exported GIF stream back into pixels in two ways for the palette tests. One runs the
 * ImageMagick converter and repacks its raw output. The other joins the data sub-blocks and then
 * walks the LZW codes bit by bit, recording each as it is read. A failed trace gives the reason in
 * its error text and keeps what was read up to then.
 */
#include "tests/anigif/palette/gif_decoders.h"

#include "tests/support/imagemagick_convert.h"

namespace palette_test {

std::optional<std::vector<uint32_t>> DecodeWithImageMagick(const std::vector<uint8_t>& stream,
                                                           int w, int h) {
  const auto raw = testsupport::ConvertGif(stream, "[0]", "-depth 8 rgba:-");
  const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  if (!raw || raw->size() != count * 4) return std::nullopt;
  std::vector<uint32_t> pixels(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = raw->data() + 4 * i;
    // The converter gives red, green, blue, alpha in that order; C8 64 32 FF becomes 0xFFC86432.
    pixels[i] = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
  return pixels;
}

LzwTrace TraceLzw(const std::vector<uint8_t>& stream, size_t at) {
  LzwTrace trace;
  if (at >= stream.size()) {
    trace.error = "no minimum code size";
    return trace;
  }
  const int minSize = stream[at];
  std::vector<uint8_t> data;
  size_t pos = at + 1;
  for (;;) {
    if (pos >= stream.size()) {
      trace.error = "sub-blocks run past the stream";
      return trace;
    }
    const int size = stream[pos++];
    if (size == 0) break;
    trace.blockSizes.push_back(size);
    if (pos + static_cast<size_t>(size) > stream.size()) {
      trace.error = "sub-block runs past the stream";
      return trace;
    }
    data.insert(data.end(), stream.begin() + static_cast<long>(pos),
                stream.begin() + static_cast<long>(pos) + size);
    pos += static_cast<size_t>(size);
  }

  // For a minimum size of 8 the clear code is 256, the end code 257, the first free entry 258, and
  // codes start at 9 bits.
  const int clear = 1 << minSize;
  const int end = clear + 1;
  std::vector<int> prefix(4096, -1);
  std::vector<uint8_t> suffix(4096, 0);
  for (int i = 0; i < clear; ++i) suffix[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  int width = minSize + 1;
  int next = clear + 2;
  int previous = -1;
  size_t bit = 0;
  auto firstOf = [&](int code) {
    while (prefix[static_cast<size_t>(code)] >= 0) code = prefix[static_cast<size_t>(code)];
    return suffix[static_cast<size_t>(code)];
  };
  auto emit = [&](int code) {
    std::vector<uint8_t> s;
    while (code >= 0) {
      s.push_back(suffix[static_cast<size_t>(code)]);
      code = prefix[static_cast<size_t>(code)];
    }
    trace.pixels.insert(trace.pixels.end(), s.rbegin(), s.rend());
  };
  while (bit + static_cast<size_t>(width) <= data.size() * 8) {
    int code = 0;
    for (int b = 0; b < width; ++b, ++bit) {
      if (data[bit / 8] & (1u << (bit % 8))) code |= 1 << b;
    }
    trace.codes.push_back({code, width});
    if (code == clear) {
      width = minSize + 1;
      // The old entries need no wiping: a code at or above next is not looked up until its entry
      // has been written again.
      next = clear + 2;
      previous = -1;
      continue;
    }
    if (code == end) {
      trace.endSeen = true;
      break;
    }
    if (previous < 0) {
      if (code >= clear) {
        trace.error = "first code after a clear is no literal";
        return trace;
      }
      emit(code);
    } else if (code < next) {
      emit(code);
      if (next < 4096) {
        prefix[static_cast<size_t>(next)] = previous;
        suffix[static_cast<size_t>(next)] = firstOf(code);
        ++next;
      }
    } else if (code == next && next < 4096) {
      // The code names the entry that is only now being made, so its string is the previous one
      // plus that string's own first byte. With 65 then 258 after a clear, entry 258 becomes 65 65
      // and the pixels are 65 65 65. The entry has to be written before emit reads it.
      prefix[static_cast<size_t>(next)] = previous;
      suffix[static_cast<size_t>(next)] = firstOf(previous);
      ++next;
      emit(code);
    } else {
      trace.error =
          "code " + std::to_string(code) + " beyond the table (next " + std::to_string(next) + ")";
      return trace;
    }
    previous = code;
    // Once entry 511 is in, next is 512 and the following code is read at 10 bits; the width stops
    // growing at 12.
    if (next == (1 << width) && width < 12) ++width;
  }
  if (!trace.endSeen) trace.error = "no end-of-information code";
  return trace;
}

}  // namespace palette_test
