#pragma once
// ucAniGIF: the animated-GIF control. One class holds the instance's members
// and the glue; the logic lives with its subsystem (decode/, render/, animate/,
// palette/), as pure functions over the plain records wherever no host is needed.
//
// Public operations are the host's view: properties as getter/setter overloads
// (`Stretch()` reads, `Stretch(v)` writes), methods, and the host notifications
// of host::HostedControl. Events go to the ucAniGIFEvents sink.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "anigif/animate/animation_state.h"
#include "anigif/surface/events.h"
#include "anigif/surface/records.h"
#include "platform/base/safe_array.h"
#include "platform/host/control_host.h"

namespace anigif {

class ucAniGIF final : public host::HostedControl {
 public:
  // Instance created: initial values, drawing style 2 and colour 0x80000006.
  ucAniGIF(host::ControlHost& host, ucAniGIFEvents* events);
  // Instance destroyed: ClearGif, then FreeCallbackThunk.
  ~ucAniGIF() override;
  ucAniGIF(const ucAniGIF&) = delete;
  ucAniGIF& operator=(const ucAniGIF&) = delete;

  void SetEvents(ucAniGIFEvents* events) { events_ = events; }

  // ---- Properties (in interface order) ----
  picture::PicturePtr AnimatedGIF();
  void AnimatedGIF(picture::PicturePtr aGif);
  int32_t CurrentFrame() const;
  bool Enabled() const;
  void Enabled(bool Enable);
  int32_t FrameCount() const;
  void FrameCount(int32_t nrFrames);
  int32_t ActualWidth() const;
  int32_t ActualHeight() const;
  int32_t Stretch() const;
  void Stretch(int32_t newScale);
  int32_t MinFrameDelay() const;
  void MinFrameDelay(int32_t Delay);
  int32_t Loops() const;
  void Loops(int32_t Count);
  int32_t LoopsRemaining() const;
  int32_t Mirrored() const;
  void Mirrored(int32_t MirrorStyle);
  int32_t Action() const;
  void Action(int32_t Act);
  int32_t DelayAnimation() const;
  void DelayAnimation(int32_t Mode);
  picture::PicturePtr MouseIcon() const;
  void MouseIcon(picture::PicturePtr MousePic);
  int32_t MousePointer() const;
  void MousePointer(int32_t Pointer);
  int32_t OffsetX() const;
  void OffsetX(int32_t NewOffset);
  int32_t OffsetY() const;
  void OffsetY(int32_t NewOffset);
  int32_t SolidBkgColor() const;
  void SolidBkgColor(int32_t Color);
  bool SolidBkgColorUsed() const;
  void SolidBkgColorUsed(bool IgnoreTransparency);
  int32_t SteppedDelay() const;
  void SteppedDelay(int32_t newDelay);

  // ---- Methods ----
  bool LoadAnimatedGIF_File(const std::string& FileName);
  void LoadAnimatedGIF_Remote(const std::string& RemotePath);
  bool LoadAnimatedGIF_Array(vb::ByteArray& Bytes);
  bool GetPalette(int32_t FrameIndex, vb::LongArray& paletteEntries);
  bool SetPalette(int32_t FrameIndex, const vb::LongArray& paletteEntries);
  void Refresh();
  bool CacheColorTables();
  bool RestoreColorTables(bool bReleaseCache);

  // ---- Host notifications ----
  void OnReadProperties(const store::PropertyBag& bag) override;
  void OnWriteProperties(store::PropertyBag& bag) override;
  void OnResize() override;
  void OnPaint() override;
  void OnShow() override;
  void OnHide() override;
  void OnClick() override;
  void OnMouseDown(int16_t button, int16_t shift, float x, float y) override;
  void OnMouseUp(int16_t button, int16_t shift, float x, float y) override;
  void OnMouseMove(int16_t button, int16_t shift, float x, float y) override;
  void OnHitTest(float x, float y, int32_t& hitResult) override;
  void OnAsyncReadProgress(host::AsyncProperty& property) override;
  void OnAsyncReadComplete(host::AsyncProperty& property) override;

  // ---- Read-only views for tools and tests ----
  const OneBasedArray<GifFrame>& FrameTable() const { return Frames; }
  const ImageInfoRec& ImageInfo() const { return ImageInfo_; }
  const ColorTableSet& ColorTableData() const { return ColorTables; }
  const ColorTableSet& CachedColorTableData() const { return CachedColorTables; }
  const FrameStripRec& Strip() const { return FrameStrip; }
  const CanvasRec& CanvasData() const { return Canvas; }
  const vb::ByteArray& Buffer() const { return GifBuffer; }
  animate::AnimationState AnimationState() const { return animationState_; }
  int32_t BuiltFrames() const { return builtFrames_; }
  bool HasMaskColorTable() const { return !MaskColorTable.empty(); }
  host::ControlHost& Host() const { return host_; }

  // The type name shown in the binding error titles.
  static constexpr const char* kTypeName = "ucAniGIF";

  // ---- Load pipeline (decode/) ----
  int32_t LoadGifBuffer();
  void ClearGif();
  void CopyGifBytes(const vb::ByteArray& Source, int32_t StartIndex);

  // ---- Timer callbacks (animate/), reached through the timer binding ----
  int32_t TimerTick(user::HWND window, uint32_t message, uintptr_t identifier, uint32_t time);
  int32_t DeferredBuildTick(user::HWND window, uint32_t message, uintptr_t identifier,
                            uint32_t time);

 private:
  friend struct ucAniGIFInternals;         // white-box access for the tests
  friend struct ucAniGIFRenderInternals;   // white-box access for the rendering tests
  friend struct ucAniGIFPaletteInternals;  // white-box access for the palette tests
  friend struct ucAniGIFDecodeInternals;   // white-box access for the decoding tests

  // decode/
  int32_t ParseGifStreamIntoMembers();
  bool BuildFrames(bool& Initial);
  void BuildFrame(int32_t i);
  struct PreparedFrame;  // build_frames.cpp
  PreparedFrame PrepareFrame(int32_t i);
  void DecodePreparedFrames(std::vector<PreparedFrame>& batch, int64_t pixels);
  void FinishFrame(const PreparedFrame& p);
  void BuildFramesFrom(int32_t first, bool& streamPartlyReleased,
                       const std::function<void()>& afterFrameOne);
  bool CreateCanvas(bool& NeedMask);
  bool CreateFrameStrip(int32_t Width, int32_t Height);
  void CompleteBuild();

  // render/
  void ComputeStretch(int32_t& Width, int32_t& Height, float& ScaleX, float& ScaleY);
  void ResizeHandler();
  // True while frames 2 and up wait for the deferred-build timer, which a pause
  // would kill.
  bool DeferredBuildPending() const;
  bool DrawFrame(int32_t i, gdi::HDC T);
  void BlitFrame(int32_t Index, gdi::HDC T, bool Stretched, int32_t x, int32_t y, int32_t cx,
                 int32_t cy);
  void UpdateCanvas(int32_t i, bool AfterDraw, std::vector<uint8_t>& maskSave,
                    std::vector<uint8_t>& canvasSave);
  void MirrorFrames(int32_t Target, bool FirstOnly, bool WithCanvas);
  void LoadStripColors(const int32_t* colors, int32_t count);

  // animate/
  // Action's commands; Action(int32_t) hands every number on to it.
  void RunAction(animate::ActionCommand Act);
  bool SetAnimationTimer(animate::TimerMode Mode);
  int32_t FrameDelay(int32_t i) const;
  uintptr_t MakeCallbackThunk(int32_t Ordinal, int32_t ParamCount, int32_t ThunkNo,
                              ucAniGIF* Target, bool EnvCheck);
  void FreeCallbackThunk();
  uintptr_t TimerId() const { return reinterpret_cast<uintptr_t>(this); }

  // surface/
  bool IsAnsiPath(const std::string& Path) const;
  bool LoadThenResize();  // LoadGifBuffer, then the resize of modes 1, 3 and 4
  bool UserMode() const { return host_.AmbientUserMode(); }
  void RaiseFrameChanged(int32_t FrameIndex, bool viaTimer);
  float ToContainerFloor(float pixels, bool horizontal, host::ScaleUnit unit) const;

  // palette/
  picture::PicturePtr ExportFramePicture(int32_t k);

  host::ControlHost& host_;
  ucAniGIFEvents* events_ = nullptr;

  // ---- Members in declaration order (initial values as at creation) ----
  uintptr_t ThunkBlock = 0;          // the timer binding, 0 when none
  std::vector<uintptr_t> ThunkData;  // binding data: target, method ordinal
  int32_t offsetX_ = 0;              // OffsetX value
  int32_t offsetY_ = 0;              // OffsetY value
  int32_t solidBkgColor_ = 0;        // SolidBkgColor value
  bool solidBkgColorUsed_ = false;   // SolidBkgColorUsed value
  int16_t minFrameDelay_ = 50;       // MinFrameDelay value
  int32_t loopsRemaining_ = 0;       // loops-remaining counter
  animate::AnimationState animationState_ = animate::AnimationState::Stopped;
  int32_t stretchMode_ = 1;     // 0..4, the kStretch* modes
  int32_t currentFrame_ = 0;    // 1-based, 0 = nothing loaded
  int32_t delayAnimation_ = 1;  // 0..3
  int32_t mirrored_ = 0;        // 0..3 plus render::kFirstFrameMirrored
  int32_t steppedDelay_ = 0;    // 0 = the frames' own delays
  FrameStripRec FrameStrip;
  CanvasRec Canvas;
  ImageInfoRec ImageInfo_;
  OneBasedArray<GifFrame> Frames;
  ColorTableSet ColorTables;
  std::vector<int32_t> MaskColorTable;  // 256 colours when created
  OneBasedArray<FrameSpan> FrameSpans;
  vb::ByteArray FrameGif;   // indexed from 1
  vb::ByteArray GifBuffer;  // indexed from 1
  ColorTableSet CachedColorTables;
  user::HWND TimerWindow = nullptr;
  uintptr_t TimerCallback = 0;  // entry of the timer binding, 0 = none

  // Bookkeeping the members above do not carry.
  int32_t builtFrames_ = 0;  // frames drawn into the strip so far
  // Where frames 1..n stand in the strip, from the load's layout until every
  // frame is built (Offset holds the stream position until then).
  std::vector<StripPoint> stripPlaces_;
  bool skipMaskOnBlack_ = false;  // the painter adds frame 1 to a freshly cleared canvas
  uint64_t loadGeneration_ = 0;   // bumped by every ClearGif; a tick re-checks it
  uint64_t commandSerial_ = 0;    // bumped by every Action command; a restart re-checks it
  // Expires with the instance: code that raised an event checks it before it
  // touches the instance again (a handler may destroy the control).
  std::shared_ptr<int> lifeToken_ = std::make_shared<int>(0);
  // render/: set while the resize handler changes the extent (the negated
  // height cannot mark an image of height 0), and the number of colour-table
  // loads into the strip, for tests of the cache marker.
  bool resizing_ = false;
  int64_t colorTableLoads_ = 0;
};

}  // namespace anigif
