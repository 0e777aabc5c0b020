#include "player/channels/web_browser.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

namespace player {

namespace {

// The script world the program's own scripts run in, apart from the page's.
constexpr const char* kScriptWorld = "velmora";

// Collects the page's links that lead to a stream: the schemes the channel
// page links (rtsp, rtmp, udp and rtp are never pages); an http or https link
// when its path ends in a media or playlist extension, or when it opens
// elsewhere (target _blank, the hand-off to the player) and does not end in a
// page extension. Text: the link's words (without a number label before
// them), else its title, else its picture's alt text. Answered as JSON, [text, address, text,
// address, ...]. A function of the most links and the longest text, so nothing is left in the
// world.
constexpr std::string_view kStreamLinksFunction = R"js(((maxLinks, maxText) => {
  const streamAddress = /^(https?|rtsp|rtmp|udp|rtp):\/\/./i;
  const webAddress = /^https?:/i;
  const media = new Set(["m3u8", "m3u", "mpd", "ts", "mp4", "m4v", "mov", "webm", "mkv", "flv",
                         "mp3", "aac", "m4a", "ogg", "ogv", "oga", "opus"]);
  const pages = new Set(["html", "htm", "xhtml", "shtml", "asp", "aspx", "php", "jsp", "cgi"]);
  const extension = (path) => {
    const segment = path.slice(path.lastIndexOf("/") + 1);
    const dot = segment.lastIndexOf(".");
    return dot < 0 ? "" : segment.slice(dot + 1).toLowerCase();
  };
  const words = (text) => text.slice(0, 4 * maxText).replace(/\s+/g, " ").trim();
  // The link's text; a number of its own before the name ("<span>01</span>Name")
  // is the page's numbering, not part of the name.
  const linkText = (link) => {
    const parts = [];
    const walker = document.createTreeWalker(link, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(), length = 0; node && length < 4 * maxText;
         node = walker.nextNode()) {
      if (!node.data.trim()) continue;
      parts.push(node);
      length += node.data.length;
    }
    if (parts.length > 1 && parts[0].parentNode !== link && /^\s*\d+\s*$/.test(parts[0].data)) {
      parts.shift();
    }
    return words(parts.map((node) => node.data).join(""));
  };
  const found = [];
  for (const link of document.querySelectorAll("a[href]")) {
    if (found.length >= 2 * maxLinks) break;
    const address = link.href;
    if (!streamAddress.test(address)) continue;
    if (webAddress.test(address)) {
      const ext = extension(link.pathname);
      if (!media.has(ext) && (pages.has(ext) || link.target.toLowerCase() !== "_blank")) continue;
    }
    let text = linkText(link) || words(link.title);
    if (!text) {
      const picture = link.querySelector("img[alt]");
      if (picture) text = words(picture.alt);
    }
    if (text.length > maxText) text = Array.from(text).slice(0, maxText).join("");
    found.push(text, address);
  }
  return JSON.stringify(found);
}))js";

std::string StreamLinksScript() {
  return std::string(kStreamLinksFunction) + "(" + std::to_string(WebBrowser::kMaxStreamLinks) +
         ", " + std::to_string(WebBrowser::kMaxLinkText) + ")";
}

std::string StringOf(JSCValue* value) {
  gchar* text = jsc_value_to_string(value);
  std::string out = text != nullptr ? text : "";
  g_free(text);
  return out;
}

// The links in the script's answer; none when it is not what the script writes.
std::vector<PageLink> LinksFromAnswer(JSCValue* answer) {
  std::vector<PageLink> links;
  if (!jsc_value_is_string(answer)) return links;
  JSCContext* context = jsc_value_get_context(answer);
  const std::string json = StringOf(answer);
  JSCValue* list = jsc_value_new_from_json(context, json.c_str());
  if (list == nullptr || !jsc_value_is_array(list)) {
    jsc_context_clear_exception(context);
    if (list != nullptr) g_object_unref(list);
    return links;
  }
  JSCValue* length = jsc_value_object_get_property(list, "length");
  const double count = jsc_value_to_double(length);
  g_object_unref(length);
  const auto pairs =
      static_cast<size_t>(std::min<double>(count, 2.0 * WebBrowser::kMaxStreamLinks)) / 2;
  links.reserve(pairs);
  for (size_t i = 0; i < pairs; ++i) {
    JSCValue* text = jsc_value_object_get_property_at_index(list, static_cast<guint>(2 * i));
    JSCValue* address = jsc_value_object_get_property_at_index(list, static_cast<guint>(2 * i + 1));
    if (jsc_value_is_string(text) && jsc_value_is_string(address)) {
      links.push_back({StringOf(text), StringOf(address)});
    }
    g_object_unref(text);
    g_object_unref(address);
  }
  g_object_unref(list);
  return links;
}

// A ReadStreamLinks request on its way through the web process.
struct LinksRequest {
  std::function<void(std::vector<PageLink>)> done;
};

}  // namespace

WebBrowser::WebBrowser(int widthPx, int heightPx) {
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  scripts_ = g_cancellable_new();
  view_ = webkit_web_view_new_with_context(context);
  g_object_ref_sink(view_);
  WatchFocusAndRefuseDownloads(context);
  g_object_unref(context);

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
  // The scripts' answers come after all, as cancellations, to no one.
  g_cancellable_cancel(scripts_);
  g_object_unref(scripts_);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_find_controller(WEBKIT_WEB_VIEW(view_)),
                                       this);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(
      webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view_)), this);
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

void WebBrowser::ReadStreamLinks(std::function<void(std::vector<PageLink>)> done) {
  const std::string script = StreamLinksScript();
  webkit_web_view_evaluate_javascript(
      WEBKIT_WEB_VIEW(view_), script.c_str(), static_cast<gssize>(script.size()), kScriptWorld,
      nullptr, scripts_, &WebBrowser::OnStreamLinks, new LinksRequest{std::move(done)});
}

void WebBrowser::OnStreamLinks(GObject* view, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<LinksRequest> request(static_cast<LinksRequest*>(data));
  GError* error = nullptr;
  JSCValue* answer =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  const bool gone = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  if (error != nullptr) g_error_free(error);
  std::vector<PageLink> links;
  if (answer != nullptr) {
    links = LinksFromAnswer(answer);
    g_object_unref(answer);
  }
  if (gone || !request->done) return;
  try {
    request->done(std::move(links));
  } catch (...) {
    // Nothing leaves a GLib callback.
  }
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
