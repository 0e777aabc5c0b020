// First-image GIF decoding over giflib's record-level API, so that only the
// first image is decompressed however many frames follow it.
#include "platform/picture/gif_first_image.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/picture/lzw_pixel_count.h"
#include "platform/picture/picture.h"
#include "platform/picture/populate_pages.h"

namespace picture {
namespace {

// Reads the concatenation of the pieces, in order, as one stream.
struct PieceReader {
  const BytePiece* pieces = nullptr;
  size_t count = 0;
  size_t piece = 0;   // the piece the next byte comes from
  size_t offset = 0;  // and its place in that piece
};

int ReadFromPieces(GifFileType* gif, GifByteType* out, int wanted) {
  auto* reader = static_cast<PieceReader*>(gif->UserData);
  size_t left = wanted > 0 ? static_cast<size_t>(wanted) : 0;
  // giflib reads each sub-block as its length byte and then its bytes: nearly
  // every read lies inside one piece, and a third of them are single bytes.
  if (reader->piece < reader->count) {
    const BytePiece& p = reader->pieces[reader->piece];
    if (p.count - reader->offset > left) {
      const uint8_t* from = p.bytes + reader->offset;
      if (left == 1) {
        *out = *from;
      } else {
        std::memcpy(out, from, left);
      }
      reader->offset += left;
      return static_cast<int>(left);
    }
  }
  size_t done = 0;
  while (left != 0 && reader->piece < reader->count) {
    const BytePiece& p = reader->pieces[reader->piece];
    const size_t n = std::min(left, p.count - reader->offset);
    if (n != 0) std::memcpy(out + done, p.bytes + reader->offset, n);
    done += n;
    left -= n;
    reader->offset += n;
    if (reader->offset == p.count) {
      ++reader->piece;
      reader->offset = 0;
    }
  }
  return static_cast<int>(done);
}

// Steps forward through the rest of a reader's stream, byte by byte or in runs.
class Cursor {
 public:
  explicit Cursor(const PieceReader& r) : r_(r) { Settle(); }
  bool AtEnd() const { return r_.piece >= r_.count; }
  uint8_t Byte() const { return r_.pieces[r_.piece].bytes[r_.offset]; }
  void Skip(size_t n) {
    r_.offset += n;
    Settle();
  }
  // The bytes from here on that lie in one piece, at most n of them.
  BytePiece Run(size_t n) const {
    const BytePiece& p = r_.pieces[r_.piece];
    return BytePiece{p.bytes + r_.offset, std::min(n, p.count - r_.offset)};
  }
  void CopyTo(std::vector<uint8_t>* out, size_t n) {
    while (n != 0 && !AtEnd()) {
      const BytePiece& p = r_.pieces[r_.piece];
      const size_t k = std::min(n, p.count - r_.offset);
      out->insert(out->end(), p.bytes + r_.offset, p.bytes + r_.offset + k);
      n -= k;
      Skip(k);
    }
  }

 private:
  // Past the end of a piece (or in an empty one) the next byte is the next piece's.
  void Settle() {
    while (r_.piece < r_.count && r_.offset >= r_.pieces[r_.piece].count) {
      r_.offset -= r_.pieces[r_.piece].count;
      ++r_.piece;
    }
  }
  PieceReader r_;
};

size_t Remaining(const PieceReader& r) {
  size_t n = 0;
  for (size_t i = r.piece; i < r.count; ++i) n += r.pieces[i].count;
  return n - std::min(n, r.offset);
}

uint8_t LastByte(const PieceReader& r) {
  for (size_t i = r.count; i > 0; --i) {
    const BytePiece& p = r.pieces[i - 1];
    if (p.count != 0) return p.bytes[p.count - 1];
  }
  return 0;
}

// The byte the reader read last.
uint8_t ByteBefore(const PieceReader& r) {
  size_t piece = r.piece;
  size_t offset = r.offset;
  while (offset == 0 && piece > 0) offset = r.pieces[--piece].count;
  return offset == 0 ? 0 : r.pieces[piece].bytes[offset - 1];
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

bool WithinBound(int64_t width, int64_t height) {
  return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= kMaxPicturePixels;
}

// Reads the data sub-blocks of an extension; a graphic control extension sets the
// transparency of the image that follows it.
bool ReadExtension(GifFileType* gif, int* transparentIndex) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
  if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
    const bool transparent = (block[1] & 0x01) != 0;
    *transparentIndex = transparent ? block[4] : -1;
  }
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

// Image data cut off by the end of the bytes: giflib refuses a sub-block that
// runs past the end, and the line in which the data stops, so the bytes of the
// last partial sub-block and a missing block terminator would cost rows that
// are there. When the sub-blocks from the reader's position (just past the LZW
// code size) do not end in a terminator within the bytes, they are copied into
// `healed` with the partial block shortened to what exists and a terminator
// added, and the reader reads on from there. A last byte 0x3B of cut-off data is
// taken for the trailer that a re-packaged frame puts after its data and left
// out, so healing only ever loses data, never adds any.
void HealCutOffData(PieceReader* reader, std::vector<uint8_t>* healed, BytePiece* healedPiece) {
  const size_t count = Remaining(*reader);
  {
    Cursor c(*reader);
    for (size_t p = 0; p < count;) {
      const size_t length = c.Byte();
      if (length == 0) return;  // intact: the terminator is there
      if (p + 1 + length > count) break;
      p += 1 + length;
      c.Skip(1 + length);
    }
  }
  const size_t end = count != 0 && LastByte(*reader) == 0x3B ? count - 1 : count;
  healed->clear();
  Cursor c(*reader);
  for (size_t p = 0; p < end;) {
    const size_t length = c.Byte();
    const size_t available = std::min(length, end - (p + 1));
    if (available == 0) break;
    healed->push_back(static_cast<uint8_t>(available));
    c.Skip(1);
    c.CopyTo(healed, available);
    p += 1 + available;
  }
  healed->push_back(0x00);
  healed->push_back(0x3B);
  *healedPiece = BytePiece{healed->data(), healed->size()};
  *reader = PieceReader{healedPiece, 1, 0, 0};
}

// Feeds the image's data sub-blocks, from the reader's position (the first of
// them), to walk until it returns false or the data ends.
template <typename Walk>
void FeedDataBlocks(const PieceReader& reader, Walk* walk) {
  for (Cursor c(reader); !c.AtEnd();) {
    size_t length = c.Byte();
    c.Skip(1);
    if (length == 0) return;
    while (length != 0 && !c.AtEnd()) {
      const BytePiece run = c.Run(length);
      if (!walk->Feed(run.bytes, run.count)) return;
      c.Skip(run.count);
      length -= run.count;
    }
  }
}

// How many of the image's rows, in the order the data stores them, giflib may
// read, from the reader's position (the first data sub-block). Past the first
// code that no table holds yet giflib decodes on without an error, filling the
// rest of the image from a guess: then only the rows before the one with that
// code count. Without such a code every row may be read: where the data ends
// or breaks off (an end code, or no more bytes), giflib fails the row itself.
// Nearly all data is intact, so a cheap walk looks for the code first and only
// damaged data is walked again to count its pixels.
int32_t StoredRowsHeldWhole(const PieceReader& reader, int minCodeSize, int width, int height) {
  LzwGuessCheck check(minCodeSize);
  FeedDataBlocks(reader, &check);
  if (!check.Guessed()) return height;
  LzwPixelCount count(minCodeSize, uint64_t(width) * uint64_t(height));
  FeedDataBlocks(reader, &count);
  return static_cast<int32_t>(count.Pixels() / width);
}

// The interlace pass that carries row y: every 8th from 0, every 8th from 4,
// every 4th from 2, every 2nd from 1.
int PassOf(int y) {
  if (y % 8 == 0) return 0;
  if (y % 8 == 4) return 1;
  if (y % 4 == 2) return 2;
  return 3;
}

// Reads the image's rows through rowAt(row), the first storedRows of them in
// the order the data stores them, and returns how many rows from the top
// decoded. Of an interlaced image that stops in pass p at row r, the rows of
// earlier passes and those of pass p above r decoded; the count ends at the
// first row from the top that did not.
//
// While a row decodes, the next one's cache lines are asked for: in a
// bottom-up strip each row starts below the one before, a jump the processor
// does not foresee, so the first lines of every row would otherwise each wait
// for memory (about 3 % of a load).
template <typename RowAt>
int32_t ReadRows(GifFileType* gif, int width, int height, int32_t storedRows, RowAt rowAt) {
  auto prefetch = [&](int row) {
    const uint8_t* line = rowAt(row);
    for (int x = 0; x < width; x += 64) __builtin_prefetch(line + x, 1, 3);
    __builtin_prefetch(line + width - 1, 1, 3);
  };
  auto readRow = [&](int row, int next) {
    if (next < height) prefetch(next);
    return DGifGetLine(gif, rowAt(row), width) != GIF_ERROR;
  };
  if (!gif->Image.Interlace) {
    for (int row = 0; row < height; ++row) {
      if (row == storedRows || !readRow(row, row + 1)) return row;
    }
    return height;
  }
  static constexpr int kStart[4] = {0, 4, 2, 1};
  static constexpr int kStep[4] = {8, 8, 4, 2};
  int32_t stored = 0;
  for (int pass = 0; pass < 4; ++pass) {
    for (int row = kStart[pass]; row < height; row += kStep[pass], ++stored) {
      if (stored < storedRows && readRow(row, row + kStep[pass])) continue;
      int y = 0;
      while (y < height && (PassOf(y) < pass || (PassOf(y) == pass && y < row))) ++y;
      return y;
    }
  }
  return height;
}

// The first image's descriptor, read and checked; the reader then stands at
// its pixel data, healed when it is cut off.
struct OpenImage {
  PieceReader reader{};
  GifHandle gif;
  std::vector<uint8_t> healed;
  BytePiece healedPiece{};
  int transparentIndex = -1;
  const ColorMapObject* map = nullptr;
  int minCodeSize = 0;
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
};

bool OpenFirstImage(std::span<const BytePiece> pieces, ImageData data, OpenImage* open) {
  size_t total = 0;
  for (const BytePiece& p : pieces) {
    if (p.bytes == nullptr && p.count != 0) return false;
    total += p.count;
  }
  if (total == 0) return false;
  open->reader = PieceReader{pieces.data(), pieces.size(), 0, 0};
  int error = 0;
  open->gif.reset(DGifOpen(&open->reader, ReadFromPieces, &error));
  GifFileType* gif = open->gif.get();
  if (gif == nullptr) return false;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
    if (type == IMAGE_DESC_RECORD_TYPE) break;
    // The trailer (or anything else) before any image: no picture.
    if (type != EXTENSION_RECORD_TYPE) return false;
    if (!ReadExtension(gif, &open->transparentIndex)) return false;
  }
  if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
  // giflib reads the LZW minimum code size last, just before the data.
  open->minCodeSize = ByteBefore(open->reader);
  const GifImageDesc& desc = gif->Image;
  if (desc.Width <= 0 || desc.Height <= 0 || !WithinBound(desc.Width, desc.Height)) return false;
  open->map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
  if (open->map == nullptr || open->map->Colors == nullptr || open->map->ColorCount <= 0) {
    return false;
  }
  // A screen without size shows the image where it says it stands.
  const bool screenEmpty = gif->SWidth <= 0 || gif->SHeight <= 0;
  open->screenWidth = screenEmpty ? desc.Left + desc.Width : gif->SWidth;
  open->screenHeight = screenEmpty ? desc.Top + desc.Height : gif->SHeight;
  if (!WithinBound(open->screenWidth, open->screenHeight)) return false;
  if (data != ImageData::kTerminated)
    HealCutOffData(&open->reader, &open->healed, &open->healedPiece);
  return true;
}

// The target's rows are written in one pass, first touch for fresh memory:
// when the gaps between them are shorter than a page (4 KiB, the smallest
// there is), every page from the lowest row's first byte to the highest row's
// last byte holds some of them and is made present at once. Rows farther apart
// are left to fault in.
void PopulateRows(const IndexRows& target) {
  if (!target.pagesMayBeAbsent) return;
  const std::ptrdiff_t step = target.rowStep < 0 ? -target.rowStep : target.rowStep;
  if (step - target.width >= 4096) return;
  uint8_t* bottom = target.top + std::ptrdiff_t{target.height - 1} * target.rowStep;
  uint8_t* low = std::min(target.top, bottom);
  const size_t span = static_cast<size_t>(step) * static_cast<size_t>(target.height - 1) +
                      static_cast<size_t>(target.width);
  PopulateForWriting(low, span);
}

}  // namespace

std::optional<GifFirstImage> DecodeFirstGifImage(const uint8_t* bytes, size_t count) {
  if (bytes == nullptr) return std::nullopt;
  const BytePiece whole{bytes, count};
  OpenImage open;
  if (!OpenFirstImage({&whole, 1}, ImageData::kMayBeCutOff, &open)) return std::nullopt;
  const GifImageDesc& desc = open.gif->Image;

  GifFirstImage image;
  image.left = desc.Left;
  image.top = desc.Top;
  image.width = desc.Width;
  image.height = desc.Height;
  image.screenWidth = open.screenWidth;
  image.screenHeight = open.screenHeight;
  image.colourCount = std::min(open.map->ColorCount, 256);
  for (int i = 0; i < image.colourCount; ++i) {
    const GifColorType& c = open.map->Colors[i];
    image.colours[i] = {c.Red, c.Green, c.Blue};
  }
  image.transparentIndex = open.transparentIndex;

  image.indexes.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  uint8_t* first = image.indexes.data();
  const size_t width = static_cast<size_t>(image.width);
  const int32_t stored =
      StoredRowsHeldWhole(open.reader, open.minCodeSize, image.width, image.height);
  image.decodedRows = ReadRows(open.gif.get(), image.width, image.height, stored,
                               [&](int row) { return first + static_cast<size_t>(row) * width; });
  if (image.decodedRows == 0) return std::nullopt;
  return image;
}

std::optional<DecodedIndexes> DecodeFirstGifImageInto(const uint8_t* bytes, size_t count,
                                                      const IndexRows& target) {
  if (bytes == nullptr) return std::nullopt;
  const BytePiece whole{bytes, count};
  return DecodeFirstGifImageInto({&whole, 1}, target, ImageData::kMayBeCutOff);
}

std::optional<DecodedIndexes> DecodeFirstGifImageInto(std::span<const BytePiece> pieces,
                                                      const IndexRows& target, ImageData data) {
  if (target.top == nullptr || target.width <= 0 || target.height <= 0) return std::nullopt;
  OpenImage open;
  if (!OpenFirstImage(pieces, data, &open)) return std::nullopt;
  const GifImageDesc& desc = open.gif->Image;
  if (desc.Width != target.width || desc.Height != target.height) return std::nullopt;
  PopulateRows(target);
  DecodedIndexes out;
  out.colourCount = std::min(open.map->ColorCount, 256);
  const int32_t stored =
      StoredRowsHeldWhole(open.reader, open.minCodeSize, desc.Width, desc.Height);
  out.rows = ReadRows(open.gif.get(), desc.Width, desc.Height, stored,
                      [&](int row) { return target.top + row * target.rowStep; });
  if (out.rows == 0) return std::nullopt;
  return out;
}

}  // namespace picture
