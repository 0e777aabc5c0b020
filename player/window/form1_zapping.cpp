// Changing channels: a click hands a link over (the window's own hand-off), a
// key steps through the channel list, types a number or goes back; each
// change shows the channel's banner and names it in the window's title.
#include "player/window/form1.h"

namespace player {

namespace {
// The bare title, shown when no channel is chosen or playback is over; UpdateTitle puts the
// channel's name in front of it otherwise.
constexpr const char* kCaption = "Velmora";
}  // namespace

void Form1::BuildZapping() {
  banner_ = std::make_unique<ChannelBanner>(loop_);
  banner_->Changed = [this](const std::string& text) { Emit("banner", text); };
  WindowsMediaPlayer1->AddOverlay(banner_->widget());
  // A window handle that serves as the owner of the number-entry timer.
  numberWindow_ = user::CreateWindowHandle(loop_);
}

// The address is taken by value because callers pass members that change on the way:
// BackToLastChannel hands over previousChannel_, which ChannelChanged overwrites.
void Form1::Tune(std::string address) {
  Emit("tune", address);
  WindowsMediaPlayer1->URL(address);
  ChannelChanged(address);
}

void Form1::ChannelChanged(std::string address) {
  // Tuning to the same channel again keeps the earlier one. After A then B this holds A; going
  // back tunes A and leaves B here, so going back repeatedly swaps the two.
  if (address != currentChannel_) previousChannel_ = currentChannel_;
  currentChannel_ = address;
  numberEntry_.Clear();
  // Drops a half-typed number together with its timer, which would otherwise tune away from the
  // channel just chosen.
  user::KillTimer(numberWindow_, reinterpret_cast<user::UINT_PTR>(this));
  const ChannelModel& model = channelList_->Model();
  BannerChannel shown;
  if (const auto at = model.IndexOfAddress(address)) {
    const Channel& channel = model.channels()[*at];
    shown.number = channel.number;
    shown.name = channel.name;
    shown.group = channel.group;
  } else {
    // A link that is not on the channel list has no name, so its address stands in.
    shown.name = address;
  }
  shown.favourite = IsFavourite(address);
  WindowsMediaPlayer1->SetFavourite(shown.favourite);
  banner_->ShowChannel(shown);
  // Cancelled even when the new channel has no logo, or a late one from the channel before would
  // land on this banner.
  logoFetch_.Cancel();
  if (const auto at = model.IndexOfAddress(address); at && !model.channels()[*at].logo.empty()) {
    logoFetch_.Fetch(model.channels()[*at].logo,
                     [this](GdkPixbuf* logo) { banner_->SetLogo(logo); });
  }
  // An empty state does not count as over, so the name appears before the player reports anything.
  UpdateTitle("");
  RememberChannel(address);
}

void Form1::StepChannel(int direction) {
  const ChannelModel& model = channelList_->Model();
  const auto favourites = FavouriteSet();
  // A null filter means every channel; otherwise the step is confined to the favourites.
  const auto next = model.Step(model.IndexOfAddress(currentChannel_), direction,
                               favouritesOnly_ ? &favourites : nullptr);
  if (!next) {
    ShowNote(favouritesOnly_ ? "No favourites to zap through" : "No channels in the list");
    return;
  }
  Tune(model.channels()[*next].address);
}

void Form1::TypeDigit(int digit) {
  if (digit < 0) return;
  numberEntry_.Digit(digit);
  banner_->ShowEntry(numberEntry_.Shown());
  // The form's own address is the timer id, which is how the static callback finds its form. As in
  // Win32, setting the same id again replaces the running timer, so each digit restarts the wait.
  user::SetTimer(numberWindow_, reinterpret_cast<user::UINT_PTR>(this), kNumberEntryMs,
                 &Form1::OnNumberTimer);
}

void Form1::OnNumberTimer(user::HWND window, user::UINT, user::UINT_PTR id, user::DWORD) {
  user::KillTimer(window, id);
  reinterpret_cast<Form1*>(id)->TuneNumber();
}

void Form1::TuneNumber() {
  // ConfirmKey also gets here, before the timer has run out, so it is stopped here as well.
  user::KillTimer(numberWindow_, reinterpret_cast<user::UINT_PTR>(this));
  const std::string digits = numberEntry_.Take();
  if (digits.empty()) return;
  const ChannelModel& model = channelList_->Model();
  const auto at = model.IndexOfNumber(digits);
  if (!at) {
    ShowNote("No channel " + digits);
    return;
  }
  Tune(model.channels()[*at].address);
}

void Form1::BackToLastChannel() {
  if (previousChannel_.empty()) {
    ShowNote("No channel before this one");
    return;
  }
  Tune(previousChannel_);
}

// Enter has three meanings, tried in order: finish a number being typed, open the link focused in
// the web view, and failing both, toggle full screen.
void Form1::ConfirmKey() {
  if (numberEntry_.Active()) return TuneNumber();
  if (gtk_widget_is_focus(WebBrowser1->widget())) {
    const std::string focused = WebBrowser1->FocusedLink();
    if (!focused.empty()) return Tune(focused);
  }
  WindowsMediaPlayer1->ToggleFullScreen();
}

void Form1::ShowNote(const std::string& text) {
  Emit("note", text);
  banner_->ShowNote(text);
}

void Form1::UpdateTitle(const std::string& state) {
  // Named while a channel is chosen and not over (stopped, failed or ended).
  const bool over = state == "STOPPED" || state == "ERROR" || state == "ENDED";
  std::string title = kCaption;
  if (!currentChannel_.empty() && !over) {
    const ChannelModel& model = channelList_->Model();
    const auto at = model.IndexOfAddress(currentChannel_);
    const std::string name = at ? model.channels()[*at].name : currentChannel_;
    title = name + " \u2013 " + kCaption;
  }
  // Several player states give the same title; stopping here keeps them from emitting it again.
  if (title == gtk_window_get_title(window_)) return;
  gtk_window_set_title(window_, title.c_str());
  Emit("title", title);
}

}  // namespace player
