// Frame export: the frame on show as a single-image GIF stream of the
// control's own encoding, turned into a new picture object on every read.
#include "anigif/decode/picture_from_bytes.h"
#include "anigif/palette/strip_frame.h"
#include "anigif/surface/ucAniGIF.h"

namespace anigif {

picture::PicturePtr ucAniGIF::ExportFramePicture(int32_t k) {
  // No failure reaches the getter's caller: any of them means no picture.
  try {
    // A frame the strip does not hold yet (a deferred build pending or cut
    // short) has neither pixels nor a strip offset of its own to export.
    if (k < 1 || k > Frames.Count() || k > builtFrames_) return nullptr;
    if (FrameStrip.DC == nullptr || FrameStrip.Bitmap == nullptr) return nullptr;

    // The strip's size comes from its own header, not from the frame table.
    gdi::BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    if (gdi::GetDIBits(FrameStrip.DC, FrameStrip.Bitmap, 0, 0, nullptr, &info,
                       gdi::DIB_RGB_COLORS) == 0) {
      return nullptr;
    }
    const palette::StripGeometry strip{info.bmiHeader.biWidth, info.bmiHeader.biHeight,
                                       info.bmiHeader.biBitCount, FrameStrip.Bits};
    const std::vector<uint8_t> stream = palette::EncodeStripFrame(strip, Frames(k), ColorTables);
    if (stream.empty()) return nullptr;
    const vb::ByteArray bytes = vb::ByteArray::FromBytes(1, stream.data(), stream.size());
    return PictureFromBytes(bytes, static_cast<int32_t>(stream.size()));
  } catch (...) {
    return nullptr;
  }
}

}  // namespace anigif
