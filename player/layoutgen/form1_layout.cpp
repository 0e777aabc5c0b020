/*
 * Assembles the window description in memory: the form's settings, its controls from front to
 * back, then the blobs. Settings refer to blobs only as @name, and the blobs are added at the end
 * under the same names, so a rename has to be made in both places.
 */
#include "player/layoutgen/form1_layout.h"

#include "player/layoutgen/artwork.h"
#include "player/layoutgen/control_store.h"

namespace layoutgen {

namespace {
// index is -1 for a name used once; the two Image2 controls carry 1 and 0 to tell them apart.
player::ControlSpec Control(const char* name, int index, const char* kind, int left, int top,
                            int width, int height) {
  player::ControlSpec c;
  c.name = name;
  c.index = index;
  c.kind = kind;
  c.left = left;
  c.top = top;
  c.width = width;
  c.height = height;
  return c;
}
}  // namespace

StoredLayout BuildForm1Layout() {
  StoredLayout out;
  player::FormSpec& form = out.form;
  form.name = "Form1";
  form.settings.Set("caption", player::QuoteText("Velmora"));
  form.settings.Set("frame", "none");
  form.settings.Set("client", "12165 8640");
  form.settings.Set("icon", "@Form1.icon");
  form.settings.Set("backcolor", "0x00201810");
  form.settings.Set("placement", "center");

  form.controls.push_back(Control("WebBrowser1", -1, "webview", 9120, 660, 2950, 7900));

  auto gif = Control("ucAniGIF1", -1, "ucAniGIF", 120, 720, 8670, 6720);
  gif.settings.Set("properties", "@ucAniGIF1.store");
  form.controls.push_back(gif);

  auto label = Control("Label1", -1, "label", 5880, 7680, 1200, 180);
  label.settings.Set("caption", player::QuoteText("双击鼠标,全屏"));
  label.settings.Set("forecolor", "0x00C0C0C0");
  label.settings.Set("backstyle", "0");
  form.controls.push_back(label);

  form.controls.push_back(Control("Image2", 1, "image", 11400, 0, 495, 300));
  form.controls.push_back(Control("Image2", 0, "image", 10800, 0, 495, 300));

  auto media = Control("WindowsMediaPlayer1", -1, "mediaplayer", 105, 660, 9045, 7900);
  media.settings.Set("uimode", player::QuoteText("full"));
  media.settings.Set("volume", "50");
  media.settings.Set("contextmenu", "1");
  form.controls.push_back(media);

  // Pushed last, so it lies behind the other controls. At 15 twips per pixel, 12150 x 8625 is 810
  // x 575, the size of the skin picture.
  auto skin = Control("Image1", -1, "image", 0, 0, 12150, 8625);
  skin.settings.Set("picture", "@Image1.gif");
  form.controls.push_back(skin);

  const std::vector<uint8_t> logo = LogoGif();
  out.resources.Add("Image1.gif", SkinGif());
  out.resources.Add("Form1.icon", player::EncodeIcon(WindowIcon()));
  // The size is in pixels and has to follow ucAniGIF1's rectangle above: 8670 / 15 = 578 and 6720
  // / 15 = 448.
  out.resources.Add("ucAniGIF1.store", DesignTimeStore(logo, 578, 448));
  return out;
}

}  // namespace layoutgen
