// The window's own logic: the load sequence, the rounded shape, dragging, the
// two click areas and the hand-off of a channel link to the media player.
#include "player/window/form1.h"

#include <unistd.h>

#include <cstdio>

#include "platform/gtk/region_shape.h"
#include "platform/gtk/twips.h"

namespace player {

namespace {
// The screen's twips per pixel; the layout is made for the standard 15.
float TwipsPerPixelX() {
  return gtkhost::kTwipsPerPixel;
}
float TwipsPerPixelY() {
  return gtkhost::kTwipsPerPixel;
}
}  // namespace

void Form1::Show() {
  // Loading comes first, so the list is requested and the corners are cut before the window is
  // shown.
  Form_Load();
  gtk_widget_show_all(GTK_WIDGET(window_));
}

float Form1::Width() const {
  int w = 0, h = 0;
  gtk_window_get_size(window_, &w, &h);
  // GTK answers in pixels; at 15 twips a pixel, a width of 600 becomes 9000.
  return static_cast<float>(w) * TwipsPerPixelX();
}

float Form1::Height() const {
  int w = 0, h = 0;
  gtk_window_get_size(window_, &w, &h);
  return static_cast<float>(h) * TwipsPerPixelY();
}

void Form1::Form_Load() {
  WindowsMediaPlayer1->enableContextMenu(false);
  ReloadChannelList();
  DoTransparency(*this);
  Emit("loaded", channelListAddress_);
}

void Form1::DoTransparency(Form1& TheForm) {
  // Undoes the conversion in Width and Height: 9000 twips at 15 a pixel are 600 pixels again.
  // Rounding keeps a float error from losing a pixel.
  const int32_t w = gtkhost::RoundHalfEven(TheForm.Width() / TwipsPerPixelX());
  const int32_t h = gtkhost::RoundHalfEven(TheForm.Height() / TwipsPerPixelY());
  // The two tens are the full width and height of the corner ellipse, so the corners have a radius
  // of 5 pixels.
  gdi::HRGN region = gdi::CreateRoundRectRgn(0, 0, w, h, 10, 10);
  // The window takes the region over; neither result is looked at.
  gtkhost::SetWindowRgn(TheForm.hWnd(), region, gdi::TRUE_);
  Emit("region", std::to_string(w) + "x" + std::to_string(h));
}

void Form1::Image1_MouseMove(int16_t, int16_t, float, float) {
  // The capture must go first, or the picture would keep the pointer. The message then says that
  // the title bar was pressed, which lets the window be dragged by its picture.
  user::ReleaseCapture();
  user::SendMessageA(hWnd(), user::WM_NCLBUTTONDOWN, user::HTCAPTION, 0);
}

void Form1::Image2_Click(int16_t Index) {
  // Area 0 minimises the window and area 1 ends the program; another index does nothing.
  switch (Index) {
    case 0:
      gtk_window_iconify(window_);
      break;
    case 1:
      // The end, at once: no further event of the window or its controls runs.
      Emit("end");
      // _exit flushes no stdio buffers and runs no destructors or atexit handlers. Output still
      // waiting is therefore written here, and Ending does the cleanup that must not be skipped.
      std::fflush(nullptr);
      if (Ending) Ending();
      _exit(0);
  }
}

void Form1::WebBrowser1_StatusTextChange(const std::string& Text) {
  // Kept because a new-window request brings no address: WebBrowser1_NewWindow2 plays whatever
  // stands here. It becomes empty when the pointer leaves a link.
  LastStatusText = Text;
  Emit("status-text", Text);
}

void Form1::WebBrowser1_NewWindow2(void*&, bool& Cancel) {
  Emit("new-window", LastStatusText);
  // The link goes to the player in place of a new window, and Cancel tells the browser that the
  // request is dealt with. ChannelChanged follows, so that a click counts as a change of channel
  // just as a key does.
  WindowsMediaPlayer1->URL(LastStatusText);
  Cancel = true;
  ChannelChanged(LastStatusText);
}

void Form1::ucAniGIF1_DoubleClick(int16_t Button) {
  // The logo lies over the picture: a double click on it is one on the picture.
  if (Button != 1) return;
  Emit("picture-double-click");
  WindowsMediaPlayer1->ToggleFullScreen();
}

bool Form1::KeyPressed(GdkEventKey* event, bool inFullScreen) {
  // Only a key that came to this window can be meant for a field of the page.
  const KeySituation situation{
      .fullScreen = WindowsMediaPlayer1->FullScreen(),
      .textFieldFocused = !inFullScreen && gtk_widget_is_focus(WebBrowser1->widget()) &&
                          WebBrowser1->EditableFocused(),
  };
  const KeyAction action =
      ActionForKey(event->keyval, event->state & gtk_accelerator_get_default_mod_mask(), situation);
  // False tells the caller that the key did nothing here; lastKeyval_ then keeps its old value.
  if (action == KeyAction::None) return false;
  Emit("key", KeyActionName(action));
  // Must be set before the action runs: handlers receive only the form, and the one for
  // ChannelDigit reads the digit from this field.
  lastKeyval_ = event->keyval;
  RunKeyAction(action);
  return true;
}

namespace {
struct KeyHandler {
  KeyAction action;
  void (*run)(Form1&);
};

// One handler for each action but None, at the action's place.
template <size_t N>
constexpr bool EveryActionHandled(const KeyHandler (&handlers)[N]) {
  if (N != kKeyActionCount) return false;
  for (size_t i = 0; i < N; ++i) {
    if (KeyActionIndex(handlers[i].action) != i) return false;
    if ((handlers[i].run == nullptr) != (handlers[i].action == KeyAction::None)) return false;
  }
  return true;
}
}  // namespace

// Rows must follow the order of the enum, and a new action needs its row here. LeaveFullScreen
// runs the same toggle as FullScreen, so it may be raised only while full screen is on.
void Form1::RunKeyAction(KeyAction action) {
  static constexpr KeyHandler kHandlers[] = {
      {KeyAction::None, nullptr},
      {KeyAction::PlayPause, [](Form1& f) { f.WindowsMediaPlayer1->TogglePlayPause(); }},
      {KeyAction::FullScreen, [](Form1& f) { f.WindowsMediaPlayer1->ToggleFullScreen(); }},
      {KeyAction::LeaveFullScreen, [](Form1& f) { f.WindowsMediaPlayer1->ToggleFullScreen(); }},
      {KeyAction::Mute,
       [](Form1& f) {
         f.WindowsMediaPlayer1->ToggleMute();
         f.ShowVolume();
       }},
      {KeyAction::VolumeUp, [](Form1& f) { f.StepVolume(kVolumeStepPercent); }},
      {KeyAction::VolumeDown, [](Form1& f) { f.StepVolume(-kVolumeStepPercent); }},
      {KeyAction::SeekBack, [](Form1& f) { f.WindowsMediaPlayer1->SeekBy(-kSeekStepSeconds); }},
      {KeyAction::SeekForward, [](Form1& f) { f.WindowsMediaPlayer1->SeekBy(kSeekStepSeconds); }},
      {KeyAction::Back, [](Form1& f) { f.WebBrowser1->GoBack(); }},
      {KeyAction::Reload, [](Form1& f) { f.ReloadChannelList(); }},
      {KeyAction::NextChannel, [](Form1& f) { f.StepChannel(1); }},
      {KeyAction::PreviousChannel, [](Form1& f) { f.StepChannel(-1); }},
      {KeyAction::LastChannel, [](Form1& f) { f.BackToLastChannel(); }},
      {KeyAction::ChannelDigit, [](Form1& f) { f.TypeDigit(DigitOfKey(f.lastKeyval_)); }},
      {KeyAction::Enter, [](Form1& f) { f.ConfirmKey(); }},
      {KeyAction::Favourite, [](Form1& f) { f.ToggleFavourite(); }},
      {KeyAction::FavouritesOnly, [](Form1& f) { f.ToggleFavouritesOnly(); }},
      {KeyAction::AudioTrack, [](Form1& f) { f.ChooseNextAudioTrack(); }},
      {KeyAction::Subtitles, [](Form1& f) { f.ShowNote(f.WindowsMediaPlayer1->NextSubtitles()); }},
      {KeyAction::PictureShape,
       [](Form1& f) { f.ShowNote(f.WindowsMediaPlayer1->NextPictureShape()); }},
  };
  static_assert(EveryActionHandled(kHandlers), "each key action has its handler, in enum order");
  const size_t i = KeyActionIndex(action);
  // None has no function, and a value beyond the table is ignored, so both do nothing.
  if (i < kKeyActionCount && kHandlers[i].run != nullptr) kHandlers[i].run(*this);
}

void Form1::StepVolume(int percent) {
  MediaPlayer& media = *WindowsMediaPlayer1;
  media.Volume(media.Volume() + percent);
  // Reads the volume back from the player, so the report gives the level it holds and not the sum
  // asked for.
  Emit("volume", std::to_string(media.Volume()));
  ShowVolume();
}

void Form1::ShowVolume() {
  const MediaPlayer& media = *WindowsMediaPlayer1;
  // Muting shows an empty bar in place of the stored volume, which comes back with the sound.
  if (media.Muted()) {
    banner_->ShowLevel("Muted", 0.0);
  } else {
    // The bar runs from 0 to 1, so 45 percent becomes 0.45. The divisor has to be 100.0, since
    // whole-number division would give 0 for anything below 100.
    banner_->ShowLevel("Volume " + std::to_string(media.Volume()) + "%", media.Volume() / 100.0);
  }
}

void Form1::Emit(std::string_view event, std::string_view value) const {
  // Without an observer the event is dropped, so callers need not check Trace themselves.
  if (Trace) Trace(event, value);
}

}  // namespace player
