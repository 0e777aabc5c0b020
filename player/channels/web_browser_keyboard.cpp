// What the channel list's view does for the keyboard and against writing to
// disk: a script of ours, in our own script world (the page's scripts neither
// see nor change it), reports which link has the keyboard focus, so that Enter
// can open it; every download is refused and the menu offers none.
#include <webkit2/webkit2.h>

#include <algorithm>
#include <iterator>

#include "player/channels/web_browser.h"

namespace player {

namespace {
constexpr const char* kScriptWorld = "velmora";
constexpr const char* kFocusHandler = "velmoraFocus";

// Reports the focused link's address on every focus change, "" for none. Only
// a focus the keyboard gave (one that shows its ring): a link clicked with the
// mouse keeps the focus too, and Enter then still means full screen.
constexpr const char* kFocusScript = R"js((() => {
  const report = () => {
    const element = document.activeElement;
    const link = element && element.closest ? element.closest("a[href]") : null;
    const shown = link && element.matches(":focus-visible");
    window.webkit.messageHandlers.velmoraFocus.postMessage(shown ? String(link.href) : "");
  };
  document.addEventListener("focusin", report, true);
  document.addEventListener("focusout", () => setTimeout(report, 0), true);
})();)js";

// The entries that would write something to disk.
constexpr WebKitContextMenuAction kSaving[] = {
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK,
};
}  // namespace

void WebBrowser::WatchFocusAndRefuseDownloads(WebKitWebContext* context) {
  WebKitUserContentManager* content =
      webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view_));
  webkit_user_content_manager_register_script_message_handler_in_world(content, kFocusHandler,
                                                                       kScriptWorld);
  g_signal_connect(content, "script-message-received::velmoraFocus",
                   G_CALLBACK(&WebBrowser::OnFocusMessage), this);
  WebKitUserScript* script = webkit_user_script_new_for_world(
      kFocusScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kScriptWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  g_signal_connect(context, "download-started", G_CALLBACK(&WebBrowser::OnDownloadStarted),
                   nullptr);
  g_signal_connect(view_, "context-menu", G_CALLBACK(&WebBrowser::OnContextMenu), nullptr);
}

void WebBrowser::OnFocusMessage(WebKitUserContentManager*, WebKitJavascriptResult* message,
                                gpointer data) {
  auto* self = static_cast<WebBrowser*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(message);
  if (value == nullptr || !jsc_value_is_string(value)) return;
  gchar* text = jsc_value_to_string(value);
  self->focusedLink_ = text != nullptr ? text : "";
  g_free(text);
}

void WebBrowser::OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  // Nothing is written to disk: not a linked file, not a page.
  webkit_download_cancel(download);
}

gboolean WebBrowser::OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                   WebKitHitTestResult*, gpointer) {
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* i = items; i != nullptr; i = i->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(i->data);
    const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
    if (std::find(std::begin(kSaving), std::end(kSaving), action) != std::end(kSaving)) {
      webkit_context_menu_remove(menu, item);
    }
  }
  g_list_free(items);
  return FALSE;  // the rest of the menu shows
}

}  // namespace player
