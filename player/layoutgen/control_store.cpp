/*
 * Runs the GIF control on a headless host, hands it the logo and returns the contents of the
 * property bag its write handler fills.
 */
#include "player/layoutgen/control_store.h"

#include <stdexcept>

#include "anigif/surface/ucAniGIF.h"
#include "platform/headless/headless_host.h"
#include "platform/picture/picture.h"

namespace layoutgen {

std::vector<uint8_t> DesignTimeStore(const std::vector<uint8_t>& gif, int widthPx, int heightPx) {
  user::VirtualClockLoop loop;
  headless::HeadlessHost host(loop, widthPx, heightPx);
  // Design mode is set before the control exists, so the control meets the host in that mode from
  // construction on.
  host.SetUserMode(false);
  anigif::ucAniGIF control(host, nullptr);
  picture::PicturePtr logo = picture::LoadPicture(gif.data(), gif.size());
  if (!logo) throw std::runtime_error("the logo is no picture the loader accepts");
  control.AnimatedGIF(logo);
  store::PropertyBag bag;
  control.OnWriteProperties(bag);
  return bag.Contents();
}

}  // namespace layoutgen
