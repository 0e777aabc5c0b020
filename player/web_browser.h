#pragma once
// WebBrowser1: a WebKitGTK view with the three things the window uses:
// Navigate, StatusTextChange (the address of the link under the pointer, an
// empty text when the pointer leaves a link) and NewWindow2 (raised for
// target=_blank links and window.open). Website data lives in memory only, and
// the web processes run in WebKit's sandbox.
#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace player {

class WebBrowser {
 public:
  WebBrowser(int widthPx, int heightPx);
  ~WebBrowser();
  WebBrowser(const WebBrowser&) = delete;
  WebBrowser& operator=(const WebBrowser&) = delete;

  GtkWidget* widget() const { return view_; }

  void Navigate(const std::string& url);
  // The previous page, when there is one.
  void GoBack();
  // True while a field of the page that takes text has the keyboard focus.
  bool EditableFocused() const;

  std::function<void(const std::string& Text)> StatusTextChange;
  // Cancel starts false; this browser never opens a second window, so a request
  // that a handler does not cancel is dropped all the same.
  std::function<void(void*& ppDisp, bool& Cancel)> NewWindow2;
  // A page has finished loading (its address).
  std::function<void(const std::string& URL)> DocumentComplete;

 private:
  static void OnMouseTargetChanged(GtkWidget*, gpointer hit, guint modifiers, gpointer self);
  static GtkWidget* OnCreate(GtkWidget*, gpointer action, gpointer self);
  static void OnLoadChanged(GtkWidget*, int event, gpointer self);

  GtkWidget* view_;
  std::string statusText_;
};

}  // namespace player
