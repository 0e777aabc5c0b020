#pragma once
// What the picture says for a moment over the channel: on every change of
// channel its number, name, logo, group and a star for a favourite; the level
// on a change of volume; the number being typed. In the window and in full
// screen alike (it lies in the player's overlay, which goes full screen).
// It hides itself after kBannerMs on a window timer of the loop; a number
// being typed stays until it is taken.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "platform/user/user.h"

namespace player {

inline constexpr unsigned kBannerMs = 4000;

struct BannerChannel {
  std::string number;
  std::string name;
  std::string group;
  bool favourite = false;
  std::string now, next;  // what is on, where known
};

class ChannelBanner {
 public:
  explicit ChannelBanner(user::MessageLoop& loop);
  ~ChannelBanner();
  ChannelBanner(const ChannelBanner&) = delete;
  ChannelBanner& operator=(const ChannelBanner&) = delete;

  GtkWidget* widget() const { return box_; }

  void ShowChannel(const BannerChannel& channel);
  // The channel's logo, once it has come (a reference is taken); null for none.
  void SetLogo(GdkPixbuf* logo);
  // "Volume 45%" with its level (0..1), or "Muted".
  void ShowLevel(const std::string& text, double level);
  // A line that stays until Hide or another Show ("Channel 12_").
  void ShowEntry(const std::string& text);
  // A line for the usual time ("No channel 99").
  void ShowNote(const std::string& text);
  void Hide();

  // What the banner shows, one line per part, empty when hidden.
  std::string Text() const;
  // Sees each change: "banner" with Text() when shown, "" when hidden.
  std::function<void(const std::string&)> Changed;

 private:
  static void OnHideTimer(user::HWND window, user::UINT, user::UINT_PTR id, user::DWORD);
  user::UINT_PTR TimerId() const { return reinterpret_cast<user::UINT_PTR>(this); }
  void Show(bool stays);
  void ShowLine(const std::string& text, bool stays);  // the title line alone
  void Report() const;

  user::HWND timerWindow_;
  GtkWidget* box_;
  GtkWidget* logo_;
  GtkWidget* title_;   // number, name, star
  GtkWidget* detail_;  // group, now and next
  GtkWidget* level_;
};

}  // namespace player
