#pragma once
// WebBrowser1: a WebKitGTK view with the three things the window uses:
// Navigate, StatusTextChange (the address of the link under the pointer, an
// empty text when the pointer leaves a link) and NewWindow2 (raised for
// target=_blank links and window.open). Website data lives in memory only, and
// the web processes run in WebKit's sandbox.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "player/channels/channel_model.h"

namespace player {

class WebBrowser {
 public:
  WebBrowser(int widthPx, int heightPx);
  ~WebBrowser();
  WebBrowser(const WebBrowser&) = delete;
  WebBrowser& operator=(const WebBrowser&) = delete;

  GtkWidget* widget() const { return view_; }

  void Navigate(const std::string& url);
  // Shows a page written by the program itself, standing for baseUri (empty:
  // none). Scripts in its markup do not run; the next Navigate allows them again.
  void LoadHtml(const std::string& html, const std::string& baseUri);
  // How often the page shows text (as text: markup and scripts do not count,
  // case ignored), handed to done later on the loop thread. Requests are
  // answered one after another, in order.
  void CountText(const std::string& text, std::function<void(unsigned count)> done);
  // The links of the page shown that lead to a stream the player takes,
  // in document order (at most kMaxStreamLinks, texts cut to kMaxLinkText
  // characters), handed to done later on the loop thread; none when the page
  // cannot be read. Read by a script of the program's own in a script world of
  // its own: the page's scripts neither see it nor change what it sees of the
  // page's objects. Not answered once the browser is gone.
  void ReadStreamLinks(std::function<void(std::vector<PageLink>)> done);
  static constexpr size_t kMaxStreamLinks = 1000000;
  static constexpr size_t kMaxLinkText = 200;
  // The previous page, when there is one.
  void GoBack();
  // True while a field of the page that takes text has the keyboard focus.
  bool EditableFocused() const;
  // The address of the link that has the page's keyboard focus (Tab moves it),
  // empty when none has. Kept by a script of ours in our own script world.
  const std::string& FocusedLink() const { return focusedLink_; }

  std::function<void(const std::string& Text)> StatusTextChange;
  // Cancel starts false; this browser never opens a second window, so a request
  // that a handler does not cancel is dropped all the same.
  std::function<void(void*& ppDisp, bool& Cancel)> NewWindow2;
  // A page has finished loading (its address).
  std::function<void(const std::string& URL)> DocumentComplete;
  // A page could not be loaded (its address, the reason); not raised when a
  // load is cancelled because another one starts. True when the handler has
  // shown something instead; otherwise the view shows its own error page.
  std::function<bool(const std::string& URL, const std::string& why)> LoadFailed;

 private:
  static void OnMouseTargetChanged(GtkWidget*, gpointer hit, guint modifiers, gpointer self);
  static GtkWidget* OnCreate(GtkWidget*, gpointer action, gpointer self);
  // The keyboard's link focus, downloads refused, no save entries (web_browser_keyboard.cpp).
  void WatchFocusAndRefuseDownloads(WebKitWebContext* context);
  static void OnFocusMessage(WebKitUserContentManager*, WebKitJavascriptResult* message,
                             gpointer self);
  static void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer);
  static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                WebKitHitTestResult*, gpointer);
  static void OnLoadChanged(GtkWidget*, int event, gpointer self);
  static gboolean OnLoadFailed(GtkWidget*, int event, gchar* uri, GError* error, gpointer self);

  GtkWidget* view_;
  static void OnCountedMatches(WebKitFindController*, guint count, gpointer self);
  static void OnStreamLinks(GObject* view, GAsyncResult* result, gpointer request);
  void CountNext();

  struct CountRequest {
    std::string text;
    std::function<void(unsigned)> done;
  };
  std::string statusText_;
  std::string focusedLink_;
  std::deque<CountRequest> counts_;  // the first is being counted
  bool failed_ = false;              // the load under way failed: its end is no completed document
  GCancellable* scripts_;  // the scripts under way, owned; cancelled when the browser goes
};

}  // namespace player
