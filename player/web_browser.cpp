#include "player/web_browser.h"

#include <webkit2/webkit2.h>

namespace player {

WebBrowser::WebBrowser(int widthPx, int heightPx) {
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  view_ = webkit_web_view_new_with_context(context);
  g_object_unref(context);
  g_object_ref_sink(view_);

  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view_));
  // Pages may ask for new windows from script too; every request reaches NewWindow2.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  // Compositing on the CPU renderer costs far more than this page needs.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  gtk_widget_set_size_request(view_, widthPx, heightPx);
  g_signal_connect(view_, "mouse-target-changed", G_CALLBACK(&WebBrowser::OnMouseTargetChanged),
                   this);
  g_signal_connect(view_, "create", G_CALLBACK(&WebBrowser::OnCreate), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&WebBrowser::OnLoadChanged), this);
}

WebBrowser::~WebBrowser() {
  g_signal_handlers_disconnect_by_data(view_, this);
  gtk_widget_destroy(view_);
  g_object_unref(view_);
}

void WebBrowser::Navigate(const std::string& url) {
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), url.c_str());
}

void WebBrowser::GoBack() {
  if (webkit_web_view_can_go_back(WEBKIT_WEB_VIEW(view_))) {
    webkit_web_view_go_back(WEBKIT_WEB_VIEW(view_));
  }
}

bool WebBrowser::EditableFocused() const {
  // The editor state follows the page's selection: pasting is possible exactly
  // where the caret is in an element that takes text. No script of ours runs
  // in the page, and no script value is made on this side.
  WebKitEditorState* state = webkit_web_view_get_editor_state(WEBKIT_WEB_VIEW(view_));
  return state != nullptr && webkit_editor_state_is_paste_available(state);
}

void WebBrowser::OnMouseTargetChanged(GtkWidget*, gpointer hit, guint, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  auto* result = WEBKIT_HIT_TEST_RESULT(hit);
  std::string text;
  if (webkit_hit_test_result_context_is_link(result)) {
    const gchar* uri = webkit_hit_test_result_get_link_uri(result);
    if (uri != nullptr) text = uri;
  }
  // The signal also comes when the pointer moves between parts of a page that are not links, or
  // within one link. Only a changed address is passed on, so leaving a link reports the empty text
  // once.
  if (text == self->statusText_) return;
  self->statusText_ = text;
  if (self->StatusTextChange) {
    auto handler = self->StatusTextChange;
    handler(text);
  }
}

GtkWidget* WebBrowser::OnCreate(GtkWidget*, gpointer, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  void* ppDisp = nullptr;
  bool cancel = false;
  if (self->NewWindow2) {
    auto handler = self->NewWindow2;
    handler(ppDisp, cancel);
  }
  return nullptr;  // no view: WebKit opens no window
}

void WebBrowser::OnLoadChanged(GtkWidget* view, int event, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  if (event != WEBKIT_LOAD_FINISHED || !self->DocumentComplete) return;
  const gchar* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view));
  auto handler = self->DocumentComplete;
  handler(uri != nullptr ? uri : "");
}

}  // namespace player
