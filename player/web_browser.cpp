#include "player/web_browser.h"

#include <webkit2/webkit2.h>

namespace player {

namespace {
// Tells the window whether the focused element of the page takes text, each
// time the focus moves within the page.
constexpr const char* kFocusScript = R"(
(function () {
  var buttons = ['button', 'checkbox', 'radio', 'submit', 'reset', 'image', 'file', 'color',
                 'range', 'hidden'];
  function editable(e) {
    if (!e) return false;
    if (e.isContentEditable) return true;
    var tag = e.tagName;
    if (tag === 'TEXTAREA' || tag === 'SELECT') return true;
    return tag === 'INPUT' && buttons.indexOf((e.type || 'text').toLowerCase()) < 0;
  }
  function report() {
    try {
      window.webkit.messageHandlers.velmoraFocus.postMessage(
          editable(document.activeElement) ? '1' : '0');
    } catch (ignored) {}
  }
  document.addEventListener('focusin', report, true);
  document.addEventListener('focusout', function () { setTimeout(report, 0); }, true);
})();
)";
}  // namespace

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

  WebKitUserContentManager* content =
      webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view_));
  WebKitUserScript* script =
      webkit_user_script_new(kFocusScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  g_signal_connect(content, "script-message-received::velmoraFocus",
                   G_CALLBACK(&WebBrowser::OnFocusMessage), this);
  webkit_user_content_manager_register_script_message_handler(content, "velmoraFocus");

  gtk_widget_set_size_request(view_, widthPx, heightPx);
  g_signal_connect(view_, "mouse-target-changed", G_CALLBACK(&WebBrowser::OnMouseTargetChanged),
                   this);
  g_signal_connect(view_, "create", G_CALLBACK(&WebBrowser::OnCreate), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&WebBrowser::OnLoadChanged), this);
}

WebBrowser::~WebBrowser() {
  g_signal_handlers_disconnect_by_data(
      webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view_)), this);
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

void WebBrowser::OnFocusMessage(GObject*, gpointer result, gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  JSCValue* value =
      webkit_javascript_result_get_js_value(static_cast<WebKitJavascriptResult*>(result));
  gchar* text = jsc_value_to_string(value);
  self->editableFocused_ = text != nullptr && text[0] == '1';
  g_free(text);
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
  if (event == WEBKIT_LOAD_STARTED) self->editableFocused_ = false;  // a new page, no field yet
  if (event != WEBKIT_LOAD_FINISHED || !self->DocumentComplete) return;
  const gchar* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view));
  auto handler = self->DocumentComplete;
  handler(uri != nullptr ? uri : "");
}

}  // namespace player
