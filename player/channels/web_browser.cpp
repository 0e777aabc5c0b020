#include "player/channels/web_browser.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <utility>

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
  g_signal_connect(view_, "load-failed", G_CALLBACK(&WebBrowser::OnLoadFailed), this);
  g_signal_connect(webkit_web_view_get_find_controller(WEBKIT_WEB_VIEW(view_)), "counted-matches",
                   G_CALLBACK(&WebBrowser::OnCountedMatches), this);
}

WebBrowser::~WebBrowser() {
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_find_controller(WEBKIT_WEB_VIEW(view_)),
                                       this);
  g_signal_handlers_disconnect_by_data(view_, this);
  gtk_widget_destroy(view_);
  g_object_unref(view_);
}

void WebBrowser::Navigate(const std::string& url) {
  webkit_settings_set_enable_javascript_markup(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view_)),
                                               TRUE);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), url.c_str());
}

void WebBrowser::LoadHtml(const std::string& html, const std::string& baseUri) {
  // Besides the page's own content policy: outside text that got through as
  // markup would still not run.
  webkit_settings_set_enable_javascript_markup(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view_)),
                                               FALSE);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view_), html.c_str(),
                            baseUri.empty() ? nullptr : baseUri.c_str());
}

void WebBrowser::CountText(const std::string& text, std::function<void(unsigned count)> done) {
  counts_.push_back({text, std::move(done)});
  if (counts_.size() == 1) CountNext();
}

void WebBrowser::CountNext() {
  if (counts_.empty()) return;
  WebKitFindController* find = webkit_web_view_get_find_controller(WEBKIT_WEB_VIEW(view_));
  webkit_find_controller_count_matches(find, counts_.front().text.c_str(),
                                       WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE, G_MAXUINT);
}

void WebBrowser::OnCountedMatches(WebKitFindController*, guint count, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  if (self->counts_.empty()) return;
  CountRequest request = std::move(self->counts_.front());
  self->counts_.pop_front();
  try {
    if (request.done) request.done(count);
  } catch (...) {
    // Nothing leaves a GLib callback.
  }
  self->CountNext();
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
  if (event == WEBKIT_LOAD_STARTED) self->failed_ = false;
  if (event != WEBKIT_LOAD_FINISHED) return;
  // A failed load finishes too; only a document that loaded is complete.
  if (std::exchange(self->failed_, false) || !self->DocumentComplete) return;
  const gchar* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view));
  auto handler = self->DocumentComplete;
  handler(uri != nullptr ? uri : "");
}

gboolean WebBrowser::OnLoadFailed(GtkWidget*, int, gchar* uri, GError* error, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  self->failed_ = true;
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return FALSE;
  if (!self->LoadFailed) return FALSE;
  auto handler = self->LoadFailed;
  return handler(uri != nullptr ? uri : "", error != nullptr ? error->message : "unknown failure")
             ? TRUE
             : FALSE;
}

}  // namespace player
