/*
 * Copies what a load may change in a control into a plain value, so a test can compare before and
 * after with one check. The stream is also available alone, with its indexing checked. A pixel is
 * read only after a fresh paint, so it shows the current frame.
 */
#include "surface_rig.h"

namespace anigif::surfacetest {

Snapshot Take(const ucAniGIF& c) {
  Snapshot s;
  s.frameCount = c.FrameCount();
  s.currentFrame = c.CurrentFrame();
  s.width = c.ImageInfo().Width;
  s.height = c.ImageInfo().Height;
  s.loops = c.Loops();
  s.frames = c.FrameTable().storage();
  s.bufferHasStorage = c.Buffer().HasStorage();
  // The lower bound is asked for only when there is one dimension; otherwise 0 stands in.
  s.bufferLower = c.Buffer().Dimensions() == 1 ? c.Buffer().LBound() : 0;
  s.buffer = c.Buffer().storage();
  return s;
}

void PrintTo(const Snapshot& s, std::ostream* os) {
  *os << "{frames " << s.frameCount << ", current " << s.currentFrame << ", " << s.width << "x"
      << s.height << ", loops " << s.loops << ", buffer "
      << (s.bufferHasStorage
              ? std::to_string(s.buffer.size()) + " bytes from " + std::to_string(s.bufferLower)
              : std::string("without storage"))
      << "}";
}

std::vector<uint8_t> BufferBytes(const ucAniGIF& c) {
  const vb::ByteArray& b = c.Buffer();
  if (!b.HasStorage()) return {};
  EXPECT_EQ(b.Dimensions(), 1);
  EXPECT_EQ(b.LBound(), 1);
  return b.storage();
}

uint32_t SurfaceTest::CentrePixel() {
  host.Paint();
  return host.PixelAt(host.width() / 2, host.height() / 2);
}

}  // namespace anigif::surfacetest
