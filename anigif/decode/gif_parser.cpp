// The GIF block walk. Positions are 1-based, as the stream is held in the
// control; the readers raise the End of File error and the walk catches it, so
// a cut-off stream yields the images that were entered when the data ran out.
#include "anigif/decode/gif_parser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <string_view>

#include "platform/base/runtime_error.h"

namespace anigif {

namespace {

constexpr std::array<int32_t, 9> kPowersOfTwo = {1, 2, 4, 8, 16, 32, 64, 128, 256};

constexpr uint8_t kIntroExtension = 0x21;
constexpr uint8_t kIntroImage = 0x2C;
constexpr uint8_t kLabelApplication = 0xFF;
constexpr uint8_t kLabelGraphicControl = 0xF9;

constexpr int32_t kInitialSpans = 10;
constexpr int32_t kSpanGrowth = 5;

// The bytes as text compared with `text`, ignoring the case of letters.
bool EqualsIgnoringCase(const std::vector<uint8_t>& bytes, std::string_view text) {
  if (bytes.size() != text.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (std::tolower(bytes[i]) != std::tolower(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

}  // namespace

void RaiseEndOfFile() {
  throw vb::RuntimeError(vb::kErrFileEnd, "ReadGifFile", "End of File");
}

GifStreamReader::GifStreamReader(const vb::ByteArray& gifBuffer)
    : base_(gifBuffer.data()),
      last_(gifBuffer.HasStorage() ? static_cast<int32_t>(gifBuffer.size()) : 0) {}

void GifStreamReader::Advance(int64_t by) {
  // ReadPos is a 32-bit position; stepping it beyond that is the overflow error.
  const int64_t next = int64_t{ReadPos} + by;
  if (next > std::numeric_limits<int32_t>::max()) vb::RaiseOverflow();
  ReadPos = static_cast<int32_t>(next);
}

uint8_t GifStreamReader::ReadGifByte() {
  if (ReadPos < 1 || ReadPos > last_) RaiseEndOfFile();
  const uint8_t b = At(ReadPos);
  Advance(1);
  return b;
}

int16_t GifStreamReader::ReadGifWord() {
  if (ReadPos < 1 || int64_t{ReadPos} + 1 > last_) RaiseEndOfFile();
  const auto w = static_cast<uint16_t>(At(ReadPos) | (At(int64_t{ReadPos} + 1) << 8));
  Advance(2);
  return static_cast<int16_t>(w);
}

void GifStreamReader::ReadGifBytes(int32_t Count) {
  ScratchBytes.assign(static_cast<size_t>(std::max(Count, 0)), 0);
  if (Count <= 0) return;
  if (ReadPos < 1 || int64_t{ReadPos} + Count - 1 > last_) return;
  std::copy_n(Ptr(ReadPos), Count, ScratchBytes.begin());
  Advance(Count);
}

void GifStreamReader::SkipSubBlocks() {
  // Each length says where the next one is, so the walk waits on every load;
  // image data is mostly blocks of 255, so the bytes a few blocks on are
  // asked for ahead.
  constexpr int64_t kAhead = 4 * 256;
  while (ReadPos >= 1 && ReadPos <= last_) {
    if (ReadPos + kAhead <= last_) __builtin_prefetch(Ptr(ReadPos + kAhead));
    const uint8_t b = At(ReadPos);
    if (b == 0) break;
    Advance(int64_t{b} + 1);
  }
  Advance(1);
}

void GifStreamReader::ReadColorTable(ColorTableSet& tables, int32_t Slot, int32_t SizeBits) {
  if (SizeBits < 0 || SizeBits > 8) vb::RaiseSubscript();
  tables.GrowTo(Slot);
  const int32_t count = kPowersOfTwo[static_cast<size_t>(SizeBits)];
  if (ReadPos < 1 || int64_t{ReadPos} + 3 * count - 1 > last_) RaiseEndOfFile();
  for (int32_t e = 0; e < count; ++e) {
    const uint8_t* p = Ptr(ReadPos);
    tables.Entry(e, Slot) = (p[0] << 16) | (p[1] << 8) | p[2];
    Advance(3);
  }
  tables.Entry(256, Slot) = count;
}

int32_t ParseGifStream(const vb::ByteArray& gifBuffer, ParsedGif& out, int32_t maxFrames) {
  GifStreamReader r(gifBuffer);
  int32_t n = 0;
  GifFrame pending;
  bool haveGlobal = false;

  try {
    out.FrameSpans.ResizePreserve(kInitialSpans);
    r.ReadPos = 1;

    r.ReadGifBytes(6);
    if (!EqualsIgnoringCase(r.ScratchBytes, "gif89a") &&
        !EqualsIgnoringCase(r.ScratchBytes, "gif87a")) {
      return 0;
    }

    // The logical screen's own width and height (positions 7 to 10) are not
    // used: the size comes from the images.
    r.ReadPos = 11;
    const uint8_t screenPacked = r.ReadGifByte();
    r.ReadPos = 14;
    if ((screenPacked & 0x80) != 0) {
      out.ColorTables.Slot = 0;
      r.ReadColorTable(out.ColorTables, 0, (screenPacked & 7) + 1);
      haveGlobal = true;
    }

    for (;;) {
      const uint8_t intro = r.ReadGifByte();
      if (intro == 0x00) continue;

      if (intro == kIntroExtension) {
        const uint8_t label = r.ReadGifByte();
        if (label == kLabelApplication) {
          const uint8_t size = r.ReadGifByte();
          r.ReadGifBytes(size);
          if (EqualsIgnoringCase(r.ScratchBytes, "NETSCAPE2.0")) {
            const uint8_t s = r.ReadGifByte();
            if (s == 3) {
              r.ReadPos += 1;  // the sub-block identifier, whatever its value
              out.Loops = static_cast<uint16_t>(r.ReadGifWord());
            } else {
              r.ReadPos -= 1;
            }
          }
          r.SkipSubBlocks();
        } else if (label == kLabelGraphicControl) {
          // A second extension before the same image replaces the first.
          pending = GifFrame{};
          pending.Offset = r.ReadPos - 2;
          r.ReadGifByte();  // block size, not used
          const uint8_t p = r.ReadGifByte();
          int32_t disposal = (p >> 2) & 7;
          if (disposal > 3) disposal = 0;
          if (disposal == 3 && n == 0) disposal = 0;  // nothing to restore before the first image
          pending.Disposal = static_cast<uint8_t>(disposal);
          pending.Delay = static_cast<uint16_t>(r.ReadGifWord()) * 10;
          pending.Transparent = p & 1;
          if (pending.Transparent == 1) {
            pending.TransIndex = r.ReadGifByte();
          } else {
            r.ReadPos = pending.Offset + 7;
          }
          r.SkipSubBlocks();
        } else {
          // Plain text, comment and every other extension: stepped over.
          r.SkipSubBlocks();
        }
        continue;
      }

      if (intro == kIntroImage) {
        // Past the last countable image (or the last one asked for) the walk
        // stops; what was entered stays.
        if (n >= std::min(maxFrames, kMaxFrames)) break;
        const int32_t start = r.ReadPos - 1;
        out.FrameSpans(n + 1).Start = start;
        if (pending.Offset == 0) pending.Offset = start;

        pending.Left = static_cast<uint16_t>(r.ReadGifWord());
        pending.Top = static_cast<uint16_t>(r.ReadGifWord());
        pending.Width = static_cast<uint16_t>(r.ReadGifWord());
        pending.Height = static_cast<uint16_t>(r.ReadGifWord());

        const uint8_t q = r.ReadGifByte();
        if ((q & 0x80) != 0) {
          out.ColorTables.Slot += 1;
          pending.ColorTableSlot = out.ColorTables.Slot;
          r.ReadColorTable(out.ColorTables, out.ColorTables.Slot, (q & 7) + 1);
        } else if (!haveGlobal) {
          // An image without any colour table cannot be built: the stream is
          // taken as ending before it, so the images before it stand. A first
          // image without one leaves nothing, and the stream is refused.
          out.FrameSpans(n + 1) = FrameSpan{};
          break;
        }

        r.ReadGifByte();  // minimum code size, not used
        r.SkipSubBlocks();

        n += 1;
        // Data cut off by the end of the stream: the image is entered with the
        // bytes that exist, so its span never reaches past the last byte. The
        // picture loader then decides what of it can be drawn.
        const auto end =
            static_cast<int32_t>(std::min<int64_t>(r.ReadPos, int64_t{r.LastIndex()} + 1));
        out.FrameSpans(n).Length = end - out.FrameSpans(n).Start;

        out.Frames.ResizePreserve(n);
        if (n == out.FrameSpans.Count()) out.FrameSpans.ResizePreserve(n + kSpanGrowth);

        out.Frames(n) = pending;
        if (pending.Left + pending.Width > out.Width) out.Width = pending.Left + pending.Width;
        if (pending.Top + pending.Height > out.Height) out.Height = pending.Top + pending.Height;
        pending = GifFrame{};
        continue;
      }

      break;  // the trailer, or any byte that introduces no block
    }
  } catch (const vb::RuntimeError&) {
    // Out of data (or another run-time error): the images entered so far stand.
  }
  return n;
}

}  // namespace anigif
