#pragma once
// Form1, the program's only window: built from its stored layout, with the
// window's own member (LastStatusText), its public DoTransparency and the
// handlers of the window and its controls.
#include <gtk/gtk.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "anigif/surface/ucAniGIF.h"
#include "platform/gtk/container_window.h"
#include "platform/gtk/control_widget.h"
#include "platform/net/soup_download_service.h"
#include "player/channels/channel_list_fetch.h"
#include "player/channels/channel_list_loader.h"
#include "player/channels/web_browser.h"
#include "player/channels/web_browser_channel_view.h"
#include "player/desktop/state_file.h"
#include "player/keys/key_table.h"
#include "player/keys/number_entry.h"
#include "player/layout/form_description.h"
#include "player/layout/resource_file.h"
#include "player/playback/media_player.h"
#include "player/window/channel_banner.h"
#include "player/window/logo_fetch.h"
#include "player/window/picture_area.h"

namespace player {

class Form1 {
 public:
  // Creates the window and its controls at their stored places; ucAniGIF1 reads
  // its stored properties here. Raises LayoutError for a layout that lacks a
  // control the window needs or holds a setting it cannot read.
  Form1(const FormSpec& layout, const ResourceFile& resources, user::MessageLoop& loop,
        std::string channelListAddress);
  ~Form1();
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;

  // Loads the window (the load sequence), then shows it.
  void Show();

  // ---- The window's own member and method ----
  std::string LastStatusText;
  void DoTransparency(Form1& TheForm);
  // Loads the channel list into the web view afresh (F5): a page as it is, a
  // playlist as the channel page, an unreachable list as the page saying so.
  void ReloadChannelList();

  // ---- Window properties ----
  float Width() const;   // outer width in twips
  float Height() const;  // outer height in twips
  user::HWND hWnd() const { return container_->hWnd(); }
  GtkWindow* window() const { return window_; }

  // Observes what the window does (status lines for tests and benchmarks).
  std::function<void(std::string_view event, std::string_view value)> Trace;
  // Runs when the close area ends the process at once, right before it ends:
  // what the program must still clean up (its private runtime folder).
  std::function<void()> Ending;

 private:
  // Handlers.
  void Form_Load();
  void Image1_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
  void Image2_Click(int16_t Index);
  void WebBrowser1_StatusTextChange(const std::string& Text);
  void WebBrowser1_NewWindow2(void*& ppDisp, bool& Cancel);
  // A key in the window or in full screen; true when it did something.
  bool KeyPressed(GdkEventKey* event, bool inFullScreen);
  // Does what the key table's action means (the handlers, one per action).
  void RunKeyAction(KeyAction action);
  void StepVolume(int percent);  // and reports the volume it came to
  void ShowVolume();             // the level, on the banner

  // Zapping (form1_zapping.cpp): every change of channel, by a click or a key.
  void BuildZapping();
  void Tune(std::string address);  // a copy: the address may be one of ours that changes
  void ChannelChanged(std::string address);
  void StepChannel(int direction);
  void TypeDigit(int digit);
  void TuneNumber();
  void BackToLastChannel();
  void ConfirmKey();  // Enter: the number typed, the channel in focus, else full screen
  void ShowNote(const std::string& text);
  void ToggleFavourite();
  void ToggleFavouritesOnly();

  // The viewer's state (form1_state.cpp): the last channel, favourites, audio languages.
  void LoadViewerState();
  void RememberChannel(const std::string& address);
  bool IsFavourite(const std::string& address) const;
  std::set<std::string> FavouriteSet() const;
  void ResumeLastChannel();  // once the list shows, when it still has it
  void RememberAudioLanguage(const TrackList& tracks);
  void ChooseNextAudioTrack();  // and remembers its language for the channel
  void KeepAudioLanguage();     // the language of the track now heard, for the channel
  void SaveViewerState();

 public:
  // Whether the channel watched last on this list plays again at start (on
  // unless `resume=no` or --no-resume); set before Show.
  void SetResume(bool resume) { resume_ = resume; }

 private:
  void UpdateTitle(const std::string& state);
  static void OnNumberTimer(user::HWND window, user::UINT, user::UINT_PTR id, user::DWORD);
  void ucAniGIF1_DoubleClick(int16_t Button);

  // Building (form1_build.cpp).
  void BuildWindow(const FormSpec& layout, const ResourceFile& resources);
  void BuildControls(const FormSpec& layout, const ResourceFile& resources);
  void Place(GtkWidget* widget, const ControlSpec& spec);
  void Restack();
  static gboolean OnChildPosition(GtkOverlay*, GtkWidget* child, GdkRectangle* rect, gpointer self);
  void Emit(std::string_view event, std::string_view value = {}) const;
  // The channel list's loader over WebBrowser1 (form1_channel_list.cpp).
  void BuildChannelList();

  user::MessageLoop& loop_;
  std::string channelListAddress_;
  GtkWindow* window_ = nullptr;
  GtkWidget* overlay_ = nullptr;
  uint32_t backColor_ = 0x8000000F;
  std::unique_ptr<gtkhost::ContainerWindow> container_;
  std::map<GtkWidget*, GdkPoint> origins_;  // each control's stored left and top in pixels
  std::vector<GtkWidget*> backToFront_;
  bool logoShown_ = false;

  // Controls, front to back.
  std::unique_ptr<WebBrowser> WebBrowser1;
  std::unique_ptr<net::SoupDownloadService> downloads_;
  std::unique_ptr<gtkhost::ControlWidget> ucAniGIF1Site_;
  std::unique_ptr<anigif::ucAniGIF> ucAniGIF1;
  GtkWidget* Label1 = nullptr;
  std::array<std::unique_ptr<PictureArea>, 2> Image2;
  std::unique_ptr<MediaPlayer> WindowsMediaPlayer1;
  std::unique_ptr<PictureArea> Image1;

  // Zapping: what plays, what played before, the number being typed.
  std::unique_ptr<ChannelBanner> banner_;
  LogoFetch logoFetch_;
  NumberEntry numberEntry_;
  user::HWND numberWindow_ = nullptr;  // the number entry's timer, owned
  std::string currentChannel_;
  std::string previousChannel_;
  uint32_t lastKeyval_ = 0;      // the key of the action being run
  bool favouritesOnly_ = false;  // zapping through favourites only
  std::unique_ptr<StateFile> stateFile_;
  ViewerState state_;
  bool resume_ = true;
  bool resumed_ = false;       // the last channel was played again (or something chosen)
  bool audioApplied_ = false;  // the channel's remembered language was looked for

  // The channel list: fetched first, then shown in WebBrowser1 (gone before it).
  std::unique_ptr<SoupChannelListFetcher> channelListFetcher_;
  std::unique_ptr<WebBrowserChannelView> channelListView_;
  std::unique_ptr<ChannelListLoader> channelList_;
};

}  // namespace player
