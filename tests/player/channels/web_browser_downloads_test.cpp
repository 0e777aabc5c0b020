// The web view writes nothing to disk: in a real WebKit view on the test's own
// X server, a download (as the page's "Download Linked File" starts one) is
// cancelled before a file is chosen for it. (Which link has the keyboard's
// focus is a window test: it takes the real keyboard.)
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "player/channels/web_browser.h"
#include "tests/support/eventually.h"
#include "tests/support/local_http_server.h"
#include "tests/support/toolkit/toolkit_environment.h"

namespace player {
namespace {

struct Seen {
  int started = 0, cancelled = 0, destinations = 0;
};

void OnFailed(WebKitDownload*, GError* error, Seen* seen) {
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
    ++seen->cancelled;
  }
}

gboolean OnDestination(WebKitDownload*, gchar*, Seen* seen) {
  ++seen->destinations;
  return FALSE;
}

void OnStarted(WebKitWebContext*, WebKitDownload* download, Seen* seen) {
  ++seen->started;
  g_signal_connect(download, "failed", G_CALLBACK(&OnFailed), seen);
  g_signal_connect(download, "decide-destination", G_CALLBACK(&OnDestination), seen);
}

TEST(WebBrowserDownloads, ADownloadIsCancelledBeforeAFileIsChosenForIt) {
  if (!testsupport::EnsureToolkit()) GTEST_SKIP() << "no X server (Xvfb) for GTK";
  testsupport::LocalHttpServer server;
  server.Route("/recording.bin", std::vector<uint8_t>(256 * 1024, 'x'), 200,
               "application/octet-stream");
  WebBrowser browser(400, 300);
  WebKitWebContext* context = webkit_web_view_get_context(WEBKIT_WEB_VIEW(browser.widget()));
  Seen seen;
  const gulong handler =
      g_signal_connect(context, "download-started", G_CALLBACK(&OnStarted), &seen);
  // As "Download Linked File" in the page's menu would.
  webkit_web_view_download_uri(WEBKIT_WEB_VIEW(browser.widget()),
                               server.Url("/recording.bin").c_str());
  ASSERT_TRUE(testsupport::Eventually([&] { return seen.started > 0 && seen.cancelled > 0; }))
      << "started " << seen.started << ", cancelled " << seen.cancelled;
  // Given time to go on, it would ask where to write.
  EXPECT_TRUE(
      testsupport::Holds([&] { return seen.destinations == 0; }, std::chrono::milliseconds(300)))
      << "a file was chosen to write";
  g_signal_handler_disconnect(context, handler);
}

}  // namespace
}  // namespace player
