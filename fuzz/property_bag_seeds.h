/*
 * Builds named byte sequences in memory, which the fuzzer can write out as its starting files.
 * PropertyBagSeeds fills each bag through WriteProperty and keeps only its serialised Contents
 * under a name. The GIF from TinyGif goes in both as raw bytes and as a loaded picture. Those
 * bytes are held once for the whole program, while the stores are built afresh on each call.
 */
#pragma once
// Valid serialised stores for the store fuzzer's seed corpus: an empty store,
// one shaped like the control's saved properties, and one of every type.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/store/property_bag.h"

namespace fuzz_seeds {

// A 1 x 1 GIF89a with a two-colour table and a transparent pixel.
inline const std::vector<uint8_t>& TinyGif() {
  static const std::vector<uint8_t> gif = {
      0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
      0x00, 0xFF, 0xFF, 0xFF, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
      0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
  return gif;
}

inline std::vector<std::pair<std::string, std::vector<uint8_t>>> PropertyBagSeeds() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
  seeds.emplace_back("empty", store::PropertyBag().Contents());

  const std::vector<uint8_t>& gif = TinyGif();
  store::PropertyBag control;
  control.WriteProperty("_extentx", int32_t{1000});
  control.WriteProperty("_extenty", int32_t{800});
  control.WriteProperty("GIF", vb::ByteArray::FromBytes(1, gif.data(), gif.size()));
  // The explicit integer types matter: a plain 100 would be passed as an int, not as a 16-bit
  // value.
  control.WriteProperty("Delay", int16_t{100});
  control.WriteProperty("Loops", int32_t{3});
  control.WriteProperty("BkgFill", store::Color{0x80000006});
  control.WriteProperty("Enabled", false);
  seeds.emplace_back("control", control.Contents());

  store::PropertyBag every;
  every.WriteProperty("e", store::Empty{});
  every.WriteProperty("b", true);
  every.WriteProperty("i", int16_t{-2});
  // 70000 is above 32767, so this value cannot fit the 16-bit type used for "i".
  every.WriteProperty("l", int32_t{70000});
  every.WriteProperty("c", store::Color{0x00FF8040});
  every.WriteProperty("s", std::string("text"));
  every.WriteProperty("none", vb::ByteArray{});
  vb::ByteArray twoDims;
  // The second dimension starts at -1, which puts a negative bound among the seeds.
  twoDims.Redim({{0, 2}, {-1, 3}});
  every.WriteProperty("2d", twoDims);
  every.WriteProperty("nopic", picture::PicturePtr{});
  // If loading yields a null picture, only this property is left out and the store is still added.
  if (picture::PicturePtr pic = picture::LoadPicture(gif.data(), gif.size())) {
    every.WriteProperty("myGIF", pic);
  }
  seeds.emplace_back("every-type", every.Contents());
  return seeds;
}

}  // namespace fuzz_seeds
