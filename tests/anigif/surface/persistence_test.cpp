// The stored properties: what the write handler stores, what the read handler
// takes back and in which order, Loops over the loaded stream, the GIF stream
// travelling from a designer into a running program, and the round trip
// through the store's serialised form.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "anigif/render/mirror_style.h"
#include "platform/picture/picture.h"
#include "platform/store/property_bag.h"
#include "surface_gifs.h"
#include "surface_rig.h"
#include "tests/support/gif_builder.h"
#include "tests/support/ucanigif_internals.h"

namespace anigif::surfacetest {
namespace {

using store::PropertyBag;
using store::Variant;

vb::ByteArray OneBased(const std::vector<uint8_t>& bytes) {
  return vb::ByteArray::FromBytes(1, bytes.data(), bytes.size());
}

picture::PicturePtr IconPicture() {
  const auto bytes = SolidGif(3, 3, 1);
  return picture::LoadPicture(bytes.data(), bytes.size());
}

PropertyBag Reparsed(const PropertyBag& bag) {
  const std::vector<uint8_t> bytes = bag.Contents();
  return PropertyBag::Parse(bytes.data(), bytes.size());
}

// A second control on a host of its own, as a program that reads the layout
// the first one saved.
struct Restored : testsupport::ControlRig {
  Restored(user::VirtualClockLoop& clock, bool runMode) : ControlRig(clock, 100, 80) {
    host.SetUserMode(runMode);
  }
};

// ---- Writing ----

TEST_F(SurfaceTest, AControlWithOnlyDefaultsWritesOnlyTheGif) {
  DesignMode();
  const auto gif = SolidGif(8, 6, 2);
  ASSERT_TRUE(Load(gif));
  PropertyBag bag;
  control->OnWriteProperties(bag);
  EXPECT_EQ(bag.Keys(), (std::vector<std::string>{"GIF"}));
  const vb::ByteArray stored = store::CByteArray(bag.ReadProperty("GIF", store::Empty{}));
  EXPECT_EQ(stored.LBound(), 1);
  EXPECT_EQ(stored.storage(), gif);
}

TEST_F(SurfaceTest, ANewControlWritesAGifWithoutStorage) {
  PropertyBag bag;
  control->OnWriteProperties(bag);
  EXPECT_EQ(bag.Keys(), (std::vector<std::string>{"GIF"}));
  EXPECT_FALSE(store::CByteArray(bag.ReadProperty("GIF", store::Empty{})).HasStorage());
}

// Every property away from its default: all fourteen keys, in the writer's order.
void SetEveryProperty(ucAniGIF& c, const picture::PicturePtr& icon) {
  c.MinFrameDelay(120);
  c.Stretch(3);
  c.Loops(7);
  c.DelayAnimation(2);
  c.Mirrored(1);
  c.MouseIcon(icon);
  c.MousePointer(99);
  c.Enabled(false);
  c.OffsetX(-4);
  c.OffsetY(9);
  c.SolidBkgColor(static_cast<int32_t>(0x80000005u));  // a system colour
  c.SolidBkgColorUsed(true);
  c.SteppedDelay(30);
}

TEST_F(SurfaceTest, EveryPropertyAwayFromItsDefaultIsWrittenInOrder) {
  DesignMode();
  ASSERT_TRUE(Load(SolidGif(8, 6, 2)));
  SetEveryProperty(*control, IconPicture());
  PropertyBag bag;
  control->OnWriteProperties(bag);
  EXPECT_EQ(bag.Keys(),
            (std::vector<std::string>{"GIF", "Delay", "Stretch", "Loops", "DelayLoad", "Mirror",
                                      "MouseIcon", "MousePointer", "Enabled", "OffsetX", "OffsetY",
                                      "BkgFill", "BkgUsed", "StepDelay"}));
  // The types the host's layout holds them in.
  const struct {
    const char* key;
    store::VarType type;
  } types[] = {{"GIF", store::VarType::ByteArray},     {"Delay", store::VarType::Integer},
               {"Stretch", store::VarType::Long},      {"Loops", store::VarType::Long},
               {"DelayLoad", store::VarType::Long},    {"Mirror", store::VarType::Long},
               {"MouseIcon", store::VarType::Picture}, {"MousePointer", store::VarType::Integer},
               {"Enabled", store::VarType::Boolean},   {"OffsetX", store::VarType::Long},
               {"OffsetY", store::VarType::Long},      {"BkgFill", store::VarType::Color},
               {"BkgUsed", store::VarType::Boolean},   {"StepDelay", store::VarType::Long}};
  for (const auto& t : types) {
    SCOPED_TRACE(t.key);
    EXPECT_EQ(store::TypeOf(bag.ReadProperty(t.key, store::Empty{})), t.type);
  }
}

TEST_F(SurfaceTest, TheDeferredBuildMarkerIsNotWrittenWithTheMirrorStyle) {
  // At run time frame 1 is built and mirrored first; until the deferred build
  // runs, the Mirrored value carries a marker that is no part of the style.
  PropertyBag layout;
  layout.WriteProperty("GIF", OneBased(SolidGif(8, 6, 3)));
  layout.WriteProperty("Mirror", int32_t{1});
  control->OnReadProperties(layout);
  ASSERT_EQ(control->FrameCount(), 3);
  ASSERT_NE(ucAniGIFInternals::Mirrored(*control) & render::kFirstFrameMirrored, 0)
      << "no deferred build pending";
  PropertyBag bag;
  control->OnWriteProperties(bag);
  EXPECT_EQ(store::CLng(bag.ReadProperty("Mirror", store::Empty{})), 1);
}

// ---- Reading ----

TEST_F(SurfaceTest, AStoredStreamWithAnotherIndexRangeBuildsTheSameFrames) {
  // A store written elsewhere may hold the stream from index 0; every frame must
  // still be cut at its own position, not one byte off.
  const auto gif = SolidGif(8, 6, 3);
  host.ResizeClient(8, 6);
  PropertyBag layout;
  layout.WriteProperty("GIF", vb::ByteArray::FromBytes(0, gif.data(), gif.size()));
  layout.WriteProperty("DelayLoad", int32_t{2});  // build everything, start nothing
  control->OnReadProperties(layout);
  loop.Advance(30);  // the deferred build of frames 2 and 3
  ASSERT_EQ(control->FrameCount(), 3);
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    if (k > 1) control->Action(3);
    ASSERT_EQ(control->CurrentFrame(), k);
    host.Paint();
    EXPECT_EQ(host.PixelAt(4, 3), SolidColor(k));
  }
}

TEST_F(SurfaceTest, ReadingSendsNoChangeNotice) {
  PropertyBag layout;
  layout.WriteProperty("GIF", OneBased(SolidGif(8, 6, 2)));
  layout.WriteProperty("Delay", int16_t{120});
  layout.WriteProperty("DelayLoad", int32_t{0});
  layout.WriteProperty("Enabled", false);
  control->OnReadProperties(layout);
  EXPECT_EQ(control->MinFrameDelay(), 120);
  EXPECT_TRUE(host.ChangeNotices().empty());
}

struct ReadCase {
  const char* name;
  const char* key;
  Variant stored;
  std::function<int32_t(const ucAniGIF&)> read;
  int32_t expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

class ReadValue : public SurfaceTest, public ::testing::WithParamInterface<ReadCase> {};

// Values read replace the members as they stand: no range test as in the setters.
TEST_P(ReadValue, ReplacesTheMemberAsStored) {
  const ReadCase& c = GetParam();
  PropertyBag layout;
  layout.WriteProperty(c.key, c.stored);
  control->OnReadProperties(layout);
  EXPECT_EQ(c.read(*control), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadValue,
    ::testing::Values(ReadCase{"delay_load_true_flag_is_1", "DelayLoad", int32_t{-1},
                               [](const ucAniGIF& c) { return c.DelayAnimation(); }, 1},
                      ReadCase{"delay_load_2", "DelayLoad", int32_t{2},
                               [](const ucAniGIF& c) { return c.DelayAnimation(); }, 2},
                      ReadCase{"delay_load_0", "DelayLoad", int32_t{0},
                               [](const ucAniGIF& c) { return c.DelayAnimation(); }, 0},
                      ReadCase{"delay_load_boolean_true_is_1", "DelayLoad", true,
                               [](const ucAniGIF& c) { return c.DelayAnimation(); }, 1},
                      ReadCase{"delay_below_the_setters_range", "Delay", int16_t{5},
                               [](const ucAniGIF& c) { return c.MinFrameDelay(); }, 5},
                      ReadCase{"delay_as_32_bit_value", "Delay", int32_t{700},
                               [](const ucAniGIF& c) { return c.MinFrameDelay(); }, 700},
                      ReadCase{"stepped_delay_negative", "StepDelay", int32_t{-3},
                               [](const ucAniGIF& c) { return c.SteppedDelay(); }, -3},
                      ReadCase{"stretch", "Stretch", int32_t{0},
                               [](const ucAniGIF& c) { return c.Stretch(); }, 0},
                      ReadCase{"offset_y", "OffsetY", int32_t{-12},
                               [](const ucAniGIF& c) { return c.OffsetY(); }, -12},
                      ReadCase{"bkg_fill_system_colour", "BkgFill", store::Color{0x8000000Fu},
                               [](const ucAniGIF& c) { return c.SolidBkgColor(); },
                               static_cast<int32_t>(0x8000000Fu)},
                      ReadCase{"bkg_used", "BkgUsed", true,
                               [](const ucAniGIF& c) { return c.SolidBkgColorUsed() ? 1 : 0; }, 1},
                      ReadCase{"enabled_to_the_host", "Enabled", false,
                               [](const ucAniGIF& c) { return c.Enabled() ? 1 : 0; }, 0},
                      ReadCase{"pointer_to_the_host", "MousePointer", int16_t{11},
                               [](const ucAniGIF& c) { return c.MousePointer(); }, 11},
                      ReadCase{"key_case_does_not_matter", "stepdelay", int32_t{40},
                               [](const ucAniGIF& c) { return c.SteppedDelay(); }, 40}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SurfaceTest, TheGifKeyIsReadWhateverItsCase) {
  const auto gif = SolidGif(8, 6, 2);
  PropertyBag layout;
  layout.WriteProperty("gif", OneBased(gif));  // as the player's layout spells it
  control->OnReadProperties(layout);
  EXPECT_EQ(control->FrameCount(), 2);
  EXPECT_EQ(CentrePixel(), SolidColor(1));
}

struct LoopsCase {
  const char* name;
  std::optional<uint16_t> streamLoops;
  std::optional<int32_t> storedLoops;
  int32_t loops;
  int32_t counter;
};

void PrintTo(const LoopsCase& c, std::ostream* os) {
  *os << c.name;
}

class ReadLoops : public SurfaceTest, public ::testing::WithParamInterface<LoopsCase> {};

TEST_P(ReadLoops, AreReadLastOverTheLoadedStreamsCount) {
  const LoopsCase& c = GetParam();
  PropertyBag layout;
  layout.WriteProperty("GIF", OneBased(SolidGif(8, 6, 2, c.streamLoops)));
  if (c.storedLoops) layout.WriteProperty("Loops", *c.storedLoops);
  control->OnReadProperties(layout);
  ASSERT_EQ(control->FrameCount(), 2);
  EXPECT_EQ(control->Loops(), c.loops);
  EXPECT_EQ(ucAniGIFInternals::LoopsCounter(*control), c.counter);
  const int32_t remaining = c.loops == 0 ? std::numeric_limits<int32_t>::max() : c.counter;
  EXPECT_EQ(control->LoopsRemaining(), remaining);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLoops,
    ::testing::Values(LoopsCase{"absent_key_keeps_the_streams_5", 5, std::nullopt, 5, 5},
                      LoopsCase{"stored_2_over_the_streams_5", 5, 2, 2, 2},
                      LoopsCase{"stored_2_over_no_loop_extension", std::nullopt, 2, 2, 2},
                      LoopsCase{"stream_of_40000_loops", 40000, std::nullopt, 40000, 40000},
                      LoopsCase{"stream_of_65535_loops", 65535, std::nullopt, 65535, 65535},
                      LoopsCase{"no_extension_is_endless", std::nullopt, std::nullopt, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A one-frame GIF raises FrameChanged inside the load of the read handler.
// The stored Loops belong to that GIF: a handler that destroys the control or
// loads another GIF into it leaves the read handler nothing to apply them to.
// (Under the sanitizers the destroying case also shows that the handler's
// control is not touched afterwards.)
TEST_F(SurfaceTest, StoredLoopsAreNotAppliedWhenTheLoadsHandlerReplacedTheControlsGif) {
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroys the control" : "loads another GIF");
    control.reset();  // a fresh control attached to the host
    control = std::make_unique<ucAniGIF>(host, &log);
    PropertyBag layout;
    layout.WriteProperty("GIF", OneBased(SolidGif(8, 6, 1)));
    layout.WriteProperty("Loops", int32_t{9});
    bool handled = false;
    log.onFrameChanged = [&](int32_t, bool) {
      if (handled) return;
      handled = true;
      if (destroy) {
        control.reset();
      } else {
        EXPECT_TRUE(Load(SolidGif(8, 6, 2, 3)));
      }
    };
    ucAniGIF* reading = control.get();
    reading->OnReadProperties(layout);
    log.onFrameChanged = nullptr;
    ASSERT_TRUE(handled);
    if (destroy) {
      EXPECT_FALSE(control);
      continue;
    }
    EXPECT_EQ(control->FrameCount(), 2);
    EXPECT_EQ(control->Loops(), 3);
    EXPECT_EQ(ucAniGIFInternals::LoopsCounter(*control), 3);
  }
}

TEST_F(SurfaceTest, LoopsAreNotReadWhenTheStoredGifDoesNotLoad) {
  testsupport::GifBuilder broken;  // a signature and a screen, but no image
  broken.Header(4, 4, {{0, 0, 0}, {255, 255, 255}}).Loop(5).Trailer();
  PropertyBag layout;
  layout.WriteProperty("GIF", OneBased(broken.Bytes()));
  layout.WriteProperty("Loops", int32_t{2});
  control->OnReadProperties(layout);
  EXPECT_EQ(control->FrameCount(), 0);
  EXPECT_NE(control->Loops(), 2);
  EXPECT_EQ(ucAniGIFInternals::LoopsCounter(*control), 0);
}

// ---- A value that does not convert ----

// One stored key in the reader's order, with how to tell whether it was read.
struct Field {
  const char* key;
  std::function<bool(const ucAniGIF&, const headless::HeadlessHost&)> read;
};

class WrongType : public SurfaceTest {
 protected:
  // A layout with every key away from its default.
  PropertyBag FullLayout() const {
    PropertyBag b;
    b.WriteProperty("GIF", OneBased(gif));
    b.WriteProperty("Delay", int16_t{120});
    b.WriteProperty("Stretch", int32_t{3});
    b.WriteProperty("Loops", int32_t{7});
    b.WriteProperty("DelayLoad", int32_t{2});
    b.WriteProperty("Mirror", int32_t{1});
    b.WriteProperty("MouseIcon", icon);
    b.WriteProperty("MousePointer", int16_t{99});
    b.WriteProperty("Enabled", false);
    b.WriteProperty("OffsetX", int32_t{-4});
    b.WriteProperty("OffsetY", int32_t{9});
    b.WriteProperty("BkgFill", store::Color{0x123456});
    b.WriteProperty("BkgUsed", true);
    b.WriteProperty("StepDelay", int32_t{30});
    return b;
  }

  // In the order the read handler takes them; the load runs before "Loops".
  std::vector<Field> ReadOrder() const {
    using H = const headless::HeadlessHost&;
    using C = const ucAniGIF&;
    const std::vector<uint8_t> stream = gif;
    return {
        {"GIF", [stream](C c, H) { return c.Buffer().storage() == stream; }},
        {"Delay", [](C c, H) { return c.MinFrameDelay() == 120; }},
        {"Stretch", [](C c, H) { return c.Stretch() == 3; }},
        {"DelayLoad", [](C c, H) { return c.DelayAnimation() == 2; }},
        {"Mirror", [](C c, H) { return c.Mirrored() == 1; }},
        {"Enabled", [](C, H h) { return !h.Enabled(); }},
        {"MouseIcon", [](C, H h) { return h.MouseIcon() != nullptr; }},
        {"MousePointer", [](C, H h) { return h.MousePointer() == 99; }},
        {"BkgFill", [](C c, H) { return c.SolidBkgColor() == 0x123456; }},
        {"BkgUsed", [](C c, H) { return c.SolidBkgColorUsed(); }},
        {"StepDelay", [](C c, H) { return c.SteppedDelay() == 30; }},
        {"OffsetX", [](C c, H) { return c.OffsetX() == -4; }},
        {"OffsetY", [](C c, H) { return c.OffsetY() == 9; }},
        {"Loops", [](C c, H) { return c.Loops() == 7; }},
    };
  }

  const std::vector<uint8_t> gif = SolidGif(8, 6, 2);
  const picture::PicturePtr icon = IconPicture();
};

TEST_F(WrongType, AFullLayoutReadsEveryKey) {
  Restored design(loop, false);
  design.control->OnReadProperties(FullLayout());
  for (const Field& f : ReadOrder()) EXPECT_TRUE(f.read(*design.control, design.host)) << f.key;
  EXPECT_EQ(design.control->FrameCount(), 2);
}

TEST_F(WrongType, RaisesTheConversionErrorAndLeavesTheKeysAfterItUnread) {
  const struct {
    const char* key;
    Variant bad;
    int32_t error;
  } cases[] = {
      {"GIF", std::string("not a stream"), vb::kErrTypeMismatch},
      {"Delay", int32_t{70000}, vb::kErrOverflow},  // outside 16 bits
      {"Delay", std::string("soon"), vb::kErrTypeMismatch},
      {"Stretch", OneBased({1, 2}), vb::kErrTypeMismatch},
      {"DelayLoad", IconPicture(), vb::kErrTypeMismatch},
      {"Mirror", std::string("left"), vb::kErrTypeMismatch},
      {"Enabled", std::string("perhaps"), vb::kErrTypeMismatch},
      {"MouseIcon", int32_t{5}, vb::kErrTypeMismatch},  // no picture
      {"MousePointer", int32_t{40000}, vb::kErrOverflow},
      {"BkgFill", std::string("red"), vb::kErrTypeMismatch},
      {"BkgUsed", OneBased({1}), vb::kErrTypeMismatch},
      {"StepDelay", std::string("x"), vb::kErrTypeMismatch},
      {"OffsetX", IconPicture(), vb::kErrTypeMismatch},
      {"OffsetY", std::string("1e20"), vb::kErrOverflow},
      {"Loops", std::string("many"), vb::kErrTypeMismatch},
  };
  const std::vector<Field> order = ReadOrder();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Restored design(loop, false);
    PropertyBag layout = FullLayout();
    layout.WriteProperty(c.key, c.bad);
    try {
      design.control->OnReadProperties(layout);
      ADD_FAILURE() << "no error raised";
    } catch (const vb::RuntimeError& e) {
      EXPECT_EQ(e.Number, c.error);
    }
    bool reached = false;  // from the bad key on, nothing holds a stored value
    for (const Field& f : order) {
      if (std::string(f.key) == c.key) reached = true;
      EXPECT_EQ(f.read(*design.control, design.host), !reached) << f.key;
    }
    // The GIF is loaded only after every key but "Loops" has been read.
    EXPECT_EQ(design.control->FrameCount(), std::string(c.key) == "Loops" ? 2 : 0);
  }
}

// ---- The GIF from a designer into a running program ----

TEST_F(SurfaceTest, ADesignModeControlSavedAndRestoredAtRunTimePlaysTheSameGif) {
  DesignMode();
  const auto gif = SolidGif(8, 6, 3, std::nullopt, 10);
  ASSERT_TRUE(Load(gif));
  PropertyBag saved;
  control->OnWriteProperties(saved);

  Restored run(loop, true);
  run.control->OnReadProperties(Reparsed(saved));
  ASSERT_EQ(run.control->FrameCount(), 3);
  // Frames 2 and up are built about 20 ms later; then the animation plays.
  loop.Advance(20);
  // The same frames; Offset differs, a strip position once built and a stream
  // position until then (a designer builds frame 1 only).
  auto placement = [](const ucAniGIF& c) {
    std::vector<GifFrame> frames = c.FrameTable().storage();
    for (GifFrame& f : frames) f.Offset = 0;
    return frames;
  };
  EXPECT_EQ(placement(*run.control), placement(*control));
  EXPECT_EQ(run.control->Action(), 1);
  EXPECT_FALSE(run.control->Buffer().HasStorage());  // released once all frames are built

  std::vector<int32_t> shown;
  std::vector<uint32_t> colours;
  for (int step = 0; step < 4; ++step) {
    run.host.Paint();
    shown.push_back(run.control->CurrentFrame());
    colours.push_back(run.host.PixelAt(50, 40));
    loop.Advance(100);  // each frame's delay
  }
  EXPECT_EQ(shown, (std::vector<int32_t>{1, 2, 3, 1}));
  EXPECT_EQ(colours,
            (std::vector<uint32_t>{SolidColor(1), SolidColor(2), SolidColor(3), SolidColor(1)}));
}

TEST_F(SurfaceTest, ARunTimeSaveWritesAnEmptyGif) {
  ASSERT_TRUE(Load(SolidGif(8, 6, 3)));
  loop.Advance(20);  // the deferred build completes and releases the stream
  ASSERT_EQ(control->Action(), 1);
  PropertyBag saved;
  control->OnWriteProperties(saved);
  ASSERT_TRUE(saved.Contains("GIF"));
  EXPECT_FALSE(store::CByteArray(saved.ReadProperty("GIF", store::Empty{})).HasStorage());

  Restored run(loop, true);
  run.control->OnReadProperties(Reparsed(saved));
  EXPECT_EQ(run.control->FrameCount(), 0);
  EXPECT_EQ(run.control->CurrentFrame(), 0);
}

// ---- Round trip through the serialised store ----

TEST_F(SurfaceTest, EveryPropertySurvivesTheSerialisedStore) {
  DesignMode();
  const auto gif = SolidGif(8, 6, 3, 4);
  ASSERT_TRUE(Load(gif));
  SetEveryProperty(*control, IconPicture());
  PropertyBag saved;
  control->OnWriteProperties(saved);
  const PropertyBag parsed = Reparsed(saved);
  EXPECT_TRUE(parsed == saved);

  Restored design(loop, false);
  design.control->OnReadProperties(parsed);
  const ucAniGIF& a = *control;
  const ucAniGIF& b = *design.control;
  EXPECT_EQ(BufferBytes(b), gif);
  EXPECT_EQ(b.FrameCount(), 3);
  EXPECT_EQ(b.MinFrameDelay(), 120);
  EXPECT_EQ(b.Stretch(), 3);
  EXPECT_EQ(b.Loops(), 7);
  EXPECT_EQ(b.DelayAnimation(), 2);
  EXPECT_EQ(b.Mirrored(), 1);
  ASSERT_NE(b.MouseIcon(), nullptr);
  EXPECT_EQ(b.MouseIcon()->SourceBytes(), a.MouseIcon()->SourceBytes());
  EXPECT_EQ(b.MousePointer(), 99);
  EXPECT_FALSE(b.Enabled());
  EXPECT_EQ(b.OffsetX(), -4);
  EXPECT_EQ(b.OffsetY(), 9);
  EXPECT_EQ(b.SolidBkgColor(), static_cast<int32_t>(0x80000005u));
  EXPECT_TRUE(b.SolidBkgColorUsed());
  EXPECT_EQ(b.SteppedDelay(), 30);
  // The same values in every getter of both controls, and the same store again.
  const std::vector<std::function<int32_t(const ucAniGIF&)>> getters = {
      [](const ucAniGIF& c) { return c.MinFrameDelay(); },
      [](const ucAniGIF& c) { return c.Stretch(); },
      [](const ucAniGIF& c) { return c.Loops(); },
      [](const ucAniGIF& c) { return c.DelayAnimation(); },
      [](const ucAniGIF& c) { return c.Mirrored(); },
      [](const ucAniGIF& c) { return c.MousePointer(); },
      [](const ucAniGIF& c) { return c.Enabled() ? 1 : 0; },
      [](const ucAniGIF& c) { return c.OffsetX(); },
      [](const ucAniGIF& c) { return c.OffsetY(); },
      [](const ucAniGIF& c) { return c.SolidBkgColor(); },
      [](const ucAniGIF& c) { return c.SolidBkgColorUsed() ? 1 : 0; },
      [](const ucAniGIF& c) { return c.SteppedDelay(); },
      [](const ucAniGIF& c) { return c.FrameCount(); },
  };
  for (size_t i = 0; i < getters.size(); ++i) EXPECT_EQ(getters[i](b), getters[i](a)) << i;
  PropertyBag again;
  design.control->OnWriteProperties(again);
  EXPECT_TRUE(again == saved);
}

}  // namespace
}  // namespace anigif::surfacetest
