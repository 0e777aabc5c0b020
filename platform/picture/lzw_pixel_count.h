#pragma once
// How many pixels an image's LZW data holds before its first code that no
// table holds yet. giflib takes such a code for a guess at the next entry and
// decodes on, with pixels that the data never held and no error; this count
// tells where the pixels the data really holds end. The codes are read as
// giflib reads them (code width, table growth, clear and end codes), so that on
// every intact image the count is the whole image.
#include <array>
#include <cstddef>
#include <cstdint>

namespace picture {

class LzwPixelCount {
 public:
  // minCodeSize as the data gives it (giflib takes 0 to 8; any other holds
  // nothing); wanted: the pixels of the image, after which codes do not count.
  LzwPixelCount(int minCodeSize, uint64_t wanted);

  // Reads the next bytes of the code stream: the data sub-blocks without
  // their length bytes. False once the count is final: the image is whole, or
  // an end code or a code that no table holds has come.
  bool Feed(const uint8_t* bytes, size_t count);

  // The pixels the codes so far decode to, at most wanted.
  uint64_t Pixels() const { return pixels_ < wanted_ ? pixels_ : wanted_; }

 private:
  static constexpr int kMaxCodeBits = 12;
  static constexpr int kCodes = 1 << kMaxCodeBits;

  enum class Table {
    kFresh,    // after a clear code (or at the start): the next code is a literal
    kGrowing,  // every code makes an entry
    kFull,     // no code makes one
  };

  int minBits_ = 0;
  int clear_ = 0;
  int end_ = 0;
  Table table_ = Table::kFresh;
  // The entry the next code makes (while the table grows), and the largest
  // code that can come next.
  int nextEntry_ = 0;
  int codeBits_ = 0;
  // The code after the one that makes this entry is one bit wider, as giflib
  // reads it; kCodes at 12 bits: the entry that fills the table.
  int widenAt_ = 0;
  uint64_t held_ = 0;  // bits read but not yet taken, lowest first
  int heldBits_ = 0;
  uint64_t pixels_ = 0;
  uint64_t wanted_ = 0;
  bool final_ = false;
  // Pixels each code decodes to: 1 for a literal, 0 for the clear and end
  // codes, and for the entry the next code makes, its length ahead of time (so
  // that a code naming that entry reads it too). Only codes up to nextEntry_
  // are read.
  std::array<uint16_t, kCodes + 1> lengths_;
};

// Whether an image's LZW data comes to a code that no table holds yet before
// it ends (its end code, or the end of the bytes). Only then does the data
// need LzwPixelCount: an end code or data that stops early giflib reports
// itself, as a failed row. This walk keeps no string lengths, so it is the
// cheap one for the intact data nearly every image has. It cannot tell when
// the image is whole, so a code that no table holds after the last pixel
// counts too; the pixel count then says the image is whole.
class LzwGuessCheck {
 public:
  // minCodeSize as LzwPixelCount takes it; one outside 0 to 8 is a guess at once.
  explicit LzwGuessCheck(int minCodeSize);

  // Reads the next bytes of the code stream, as LzwPixelCount::Feed does.
  // False once the answer is known: an end code or a guess has come.
  bool Feed(const uint8_t* bytes, size_t count);

  // A code that no table holds came before any end code.
  bool Guessed() const { return guessed_; }

 private:
  static constexpr int kMaxCodeBits = 12;
  static constexpr int kCodes = 1 << kMaxCodeBits;
  // The entry number a full table counts on from: codes take the fast path
  // and count it up, and it never reaches a code (at most kCodes - 1).
  static constexpr int kFullEntry = 1 << 20;
  static constexpr int kFullLimit = 1 << 30;

  int minBits_ = 0;
  int clear_ = 0;
  bool fresh_ = true;  // the next code is the first after a clear (or the start)
  bool full_ = false;
  int nextEntry_ = 0;
  int codeBits_ = 0;
  int widenAt_ = 0;
  // While nextEntry_ < limit_ a code at most nextEntry_ that is not the clear
  // or end code only makes the next entry; past it, each code takes the
  // general step (fresh: -1).
  int limit_ = -1;
  uint64_t held_ = 0;
  int heldBits_ = 0;
  bool guessed_ = false;
  bool final_ = false;
};

}  // namespace picture
