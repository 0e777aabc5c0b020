#pragma once
// A hosted control that records every notification it gets, together with what
// the host showed it at that moment (client size, the surface pixel at 0, 0).
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"

namespace headless_test {

class FakeControl final : public host::HostedControl {
 public:
  explicit FakeControl(headless::HeadlessHost& host) : host_(host) { host_.Attach(this); }
  ~FakeControl() override { host_.Attach(nullptr); }

  void OnReadProperties(const store::PropertyBag&) override { events.push_back("read"); }
  void OnWriteProperties(store::PropertyBag&) override { events.push_back("write"); }
  void OnResize() override {
    events.push_back("resize");
    sizesAtResize.push_back({host_.ScaleWidth(), host_.ScaleHeight()});
    if (onResize) onResize();
  }
  void OnPaint() override {
    events.push_back("paint");
    if (host_.Surface().bits != nullptr) pixelAtPaint.push_back(host_.PixelAt(0, 0));
    if (onPaint) onPaint();
  }
  void OnShow() override { events.push_back("show"); }
  void OnHide() override { events.push_back("hide"); }
  void OnClick() override { events.push_back("click"); }
  void OnMouseDown(int16_t, int16_t, float, float) override { events.push_back("down"); }
  void OnMouseUp(int16_t, int16_t, float, float) override { events.push_back("up"); }
  void OnMouseMove(int16_t, int16_t, float, float) override { events.push_back("move"); }
  void OnHitTest(float, float, int32_t& hitResult) override {
    events.push_back("hittest");
    hitResult = hitAnswer;
  }
  void OnAsyncReadProgress(host::AsyncProperty& p) override {
    events.push_back("progress:" + p.PropertyName);
  }
  void OnAsyncReadComplete(host::AsyncProperty& p) override {
    events.push_back("complete:" + p.PropertyName);
  }

  std::vector<std::string> events;
  std::vector<std::pair<float, float>> sizesAtResize;
  std::vector<uint32_t> pixelAtPaint;
  int32_t hitAnswer = 3;
  std::function<void()> onPaint;
  std::function<void()> onResize;

 private:
  headless::HeadlessHost& host_;
};

}  // namespace headless_test
