/*
 * Turns a GifStream into GIF bytes through giflib's encoder, whose output Append collects in one
 * vector. Encoder and ColorMap tie giflib's objects to scopes, and failed calls that are checked
 * become GifWriteError. The calls follow the order of the format: version, screen with the global
 * table, loop extension, then for each image its control block, descriptor and rows, and finally
 * the close.
 */
#include "player/layoutgen/gif_writer.h"

#include <gif_lib.h>

#include <string>

namespace layoutgen {

namespace {
// giflib's write callback: UserData is the vector pointer given to EGifOpen, and returning the
// full length tells giflib that the write succeeded.
int Append(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// Owns the encoder and closes it on every path.
class Encoder {
 public:
  explicit Encoder(std::vector<uint8_t>& out) {
    int error = 0;
    gif_ = EGifOpen(&out, &Append, &error);
    if (gif_ == nullptr) Fail(error);
  }
  ~Encoder() {
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  GifFileType* get() const { return gif_; }
  void Check(int result) const {
    if (result != GIF_OK) Fail(gif_->Error);
  }
  void Close() {
    int error = 0;
    GifFileType* gif = gif_;
    // Cleared before the close, so that when Fail throws, the destructor does not close the same
    // handle again.
    gif_ = nullptr;
    if (EGifCloseFile(gif, &error) != GIF_OK) Fail(error);
  }

 private:
  [[noreturn]] static void Fail(int error) {
    const char* text = GifErrorString(error);
    throw GifWriteError(std::string("giflib: ") + (text != nullptr ? text : "unknown error"));
  }
  GifFileType* gif_ = nullptr;
};

struct ColorMap {
  explicit ColorMap(const Palette& palette) {
    GifColorType colors[256];
    for (size_t i = 0; i < palette.size(); ++i) {
      colors[i] = {palette[i].r, palette[i].g, palette[i].b};
    }
    map = GifMakeMapObject(256, colors);
    if (map == nullptr) throw GifWriteError("giflib: no memory for the colour table");
  }
  ~ColorMap() { GifFreeMapObject(map); }
  ColorMap(const ColorMap&) = delete;
  ColorMap& operator=(const ColorMap&) = delete;
  ColorMapObject* map;
};
}  // namespace

std::vector<uint8_t> EncodeGif(const GifStream& stream) {
  // Declared before the encoder so that it is destroyed after it: when an exception unwinds, the
  // encoder's destructor still closes the stream and may append here.
  std::vector<uint8_t> out;
  ColorMap colors(stream.palette);
  Encoder gif(out);
  EGifSetGifVersion(gif.get(), true);
  gif.Check(
      EGifPutScreenDesc(gif.get(), stream.width, stream.height, 8, stream.background, colors.map));

  if (stream.loops) {
    static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A',
                                               'P', 'E', '2', '.', '0'};
    // Sub-block id 1, then the count with its low byte first: 300 gives 1, 44, 1.
    const GifByteType loop[] = {1, static_cast<GifByteType>(*stream.loops & 0xFF),
                                static_cast<GifByteType>((*stream.loops >> 8) & 0xFF)};
    gif.Check(EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE));
    gif.Check(EGifPutExtensionBlock(gif.get(), sizeof kApplication, kApplication));
    gif.Check(EGifPutExtensionBlock(gif.get(), sizeof loop, loop));
    gif.Check(EGifPutExtensionTrailer(gif.get()));
  }

  for (const GifImage& image : stream.images) {
    if (image.withControlBlock) {
      GraphicsControlBlock block{};
      block.DisposalMode = image.disposal;
      block.UserInputFlag = false;
      block.DelayTime = image.delayCs;
      block.TransparentColor = image.transparent < 0 ? NO_TRANSPARENT_COLOR : image.transparent;
      GifByteType extension[4];
      EGifGCBToExtension(&block, extension);
      gif.Check(EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, 4, extension));
    }
    const IndexCanvas& px = image.pixels;
    if (image.left < 0 || image.top < 0 || px.width() <= 0 || px.height() <= 0 ||
        image.left + px.width() > stream.width || image.top + px.height() > stream.height) {
      throw GifWriteError("an image lies outside the logical screen");
    }
    gif.Check(EGifPutImageDesc(gif.get(), image.left, image.top, px.width(), px.height(), false,
                               nullptr));
    // EGifPutLine takes a mutable line, so each row is copied out and the const picture stays
    // untouched.
    std::vector<GifPixelType> row(static_cast<size_t>(px.width()));
    for (int y = 0; y < px.height(); ++y) {
      for (int x = 0; x < px.width(); ++x) row[static_cast<size_t>(x)] = px.At(x, y);
      gif.Check(EGifPutLine(gif.get(), row.data(), px.width()));
    }
  }
  // Closing writes the GIF trailer. It is done explicitly because the destructor would drop an
  // error, and a cut-off stream would be returned as complete.
  gif.Close();
  return out;
}

}  // namespace layoutgen
