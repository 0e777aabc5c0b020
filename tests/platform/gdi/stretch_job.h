#pragma once
// The job StretchBlt builds for a HALFTONE stretch between distinct bitmaps,
// for the tests that run the stretch paths on such a job directly.
#include "platform/gdi/blit_axis.h"
#include "platform/gdi/blit_job.h"
#include "tests/platform/gdi/dib_fixture.h"

namespace gdi_test {

// Case names the stretch: the source size (sw, sh), the target size (dw, dh),
// the destination rectangle (x, y, cx, cy; negative extents mirror) and the
// source rectangle (xs, ys, cxs, cys).
template <typename Case>
gdi::BlitJob JobOf(const Dib& dst, const Dib& src, const Case& c, gdi::Rop rop) {
  gdi::BlitJob job;
  job.dst = dst.bitmap();
  job.src = src.bitmap();
  job.rop = rop;
  job.ax = gdi::BlitAxis::Make(c.x, c.cx, c.xs, c.cxs);
  job.ay = gdi::BlitAxis::Make(c.y, c.cy, c.ys, c.cys);
  job.kx = gdi::SourceSteps(job.ax, c.sw);
  job.ky = gdi::SourceSteps(job.ay, c.sh);
  job.jx = gdi::ClipArea(job.ax, c.dw, c.sw);
  job.jy = gdi::ClipArea(job.ay, c.dh, c.sh);
  return job;
}

}  // namespace gdi_test
