#pragma once
// A hosted control that records every notification it gets, together with what
// the host showed it at that moment (client size, the surface pixel at 0, 0).
// It can be told to throw from the notifications of one name.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"

namespace headless_test {

class FakeControl final : public host::HostedControl {
 public:
  explicit FakeControl(headless::HeadlessHost& host) : host_(host) { host_.Attach(this); }
  ~FakeControl() override { host_.Attach(nullptr); }

  void OnReadProperties(const store::PropertyBag&) override { Note("read"); }
  void OnWriteProperties(store::PropertyBag&) override { Note("write"); }
  void OnResize() override {
    events.push_back("resize");
    sizesAtResize.push_back({host_.ScaleWidth(), host_.ScaleHeight()});
    if (onResize) onResize();
    ThrowIf("resize");
  }
  void OnPaint() override {
    events.push_back("paint");
    if (host_.Surface().bits != nullptr) pixelAtPaint.push_back(host_.PixelAt(0, 0));
    if (onPaint) onPaint();
    ThrowIf("paint");
  }
  void OnShow() override { Note("show"); }
  void OnHide() override { Note("hide"); }
  void OnClick() override { Note("click"); }
  void OnMouseDown(int16_t, int16_t, float, float) override { Note("down"); }
  void OnMouseUp(int16_t, int16_t, float, float) override { Note("up"); }
  void OnMouseMove(int16_t, int16_t, float, float) override { Note("move"); }
  void OnHitTest(float, float, int32_t& hitResult) override {
    Note("hittest");
    hitResult = hitAnswer;
  }
  void OnAsyncReadProgress(host::AsyncProperty& p) override { Note("progress:" + p.PropertyName); }
  void OnAsyncReadComplete(host::AsyncProperty& p) override { Note("complete:" + p.PropertyName); }

  std::vector<std::string> events;
  std::vector<std::pair<float, float>> sizesAtResize;
  std::vector<uint32_t> pixelAtPaint;
  int32_t hitAnswer = 3;
  std::function<void()> onPaint;
  std::function<void()> onResize;
  std::string throwOn;  // the notification that throws, after it was recorded

 private:
  void Note(const std::string& name) {
    events.push_back(name);
    ThrowIf(name);
  }
  void ThrowIf(const std::string& name) const {
    if (name == throwOn) throw std::runtime_error("fault in " + name);
  }

  headless::HeadlessHost& host_;
};

}  // namespace headless_test
