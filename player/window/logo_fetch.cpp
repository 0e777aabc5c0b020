/*
 * Downloads one picture at a time without blocking and decodes it chunk by chunk as it arrives.
 * Each request is a heap object that keeps itself alive through the send and read callbacks and
 * deletes itself in Finish, the single exit for success, failure and cancellation. The fetcher and
 * the request point at each other, and Cancel cuts both links, so a late callback never touches a
 * fetcher that has moved on or been destroyed.
 */
#include "player/window/logo_fetch.h"

#include <libsoup/soup.h>

namespace player {

struct LogoFetch::Pending {
  explicit Pending(LogoFetch* fetcher) : owner(fetcher) {}
  LogoFetch* owner;  // null once cancelled
  GCancellable* cancellable = g_cancellable_new();
  GInputStream* body = nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  std::size_t read = 0;
  guint8 chunk[16384] = {};
  std::function<void(GdkPixbuf*)> done;

  ~Pending() {
    if (body != nullptr) g_object_unref(body);
    // GdkPixbuf expects a loader to be closed before its last reference goes; closing it again
    // after Finish does no harm.
    gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
    g_object_unref(cancellable);
  }

  static void OnSent(GObject* session, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Pending*>(data);
    self->body = soup_session_send_finish(SOUP_SESSION(session), result, nullptr);
    // The finish call above runs even after a cancel, since it collects the operation's result;
    // only then is the owner checked.
    if (self->owner == nullptr || self->body == nullptr) return self->Finish(false);
    self->ReadMore();
  }
  void ReadMore() {
    g_input_stream_read_async(body, chunk, sizeof chunk, G_PRIORITY_DEFAULT, cancellable,
                              &Pending::OnRead, this);
  }
  static void OnRead(GObject* stream, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Pending*>(data);
    const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, nullptr);
    if (self->owner == nullptr || n < 0) return self->Finish(false);
    if (n == 0) return self->Finish(true);
    self->read += static_cast<std::size_t>(n);
    // The limit is tested before decoding: a total of exactly 524288 bytes passes, one more ends
    // the request.
    if (self->read > kMaxLogoBytes ||
        !gdk_pixbuf_loader_write(self->loader, self->chunk, static_cast<gsize>(n), nullptr)) {
      return self->Finish(false);
    }
    self->ReadMore();
  }
  void Finish(bool whole) {
    GdkPixbuf* picture = nullptr;
    if (whole && gdk_pixbuf_loader_close(loader, nullptr)) {
      // Still owned by the loader, so it is valid only until the delete below; a callback that
      // keeps it needs its own reference.
      picture = gdk_pixbuf_loader_get_pixbuf(loader);
    }
    if (owner != nullptr) {
      // Cleared before done runs, so the callback may start another Fetch without cancelling this
      // finished request.
      owner->pending_ = nullptr;
      if (picture != nullptr && done) {
        try {
          done(picture);
        } catch (...) {
          // Nothing leaves a GLib callback.
        }
      }
    }
    delete this;
  }
};

LogoFetch::LogoFetch() : session_(soup_session_new_with_options("timeout", 10u, nullptr)) {}

LogoFetch::~LogoFetch() {
  Cancel();
  g_object_unref(static_cast<SoupSession*>(session_));
}

void LogoFetch::Cancel() {
  if (pending_ == nullptr) return;
  pending_->owner = nullptr;  // frees itself when its operation comes back
  g_cancellable_cancel(pending_->cancellable);
  pending_ = nullptr;
}

void LogoFetch::Fetch(const std::string& address, std::function<void(GdkPixbuf*)> done) {
  // Comes before the address checks, so even an address that is refused ends the earlier fetch.
  Cancel();
  if (!g_str_has_prefix(address.c_str(), "http://") &&
      !g_str_has_prefix(address.c_str(), "https://")) {
    return;  // files and other schemes are not fetched for a logo
  }
  SoupMessage* message = soup_message_new("GET", address.c_str());
  if (message == nullptr) return;
  pending_ = new Pending(this);
  pending_->done = std::move(done);
  soup_session_send_async(static_cast<SoupSession*>(session_), message, G_PRIORITY_DEFAULT,
                          pending_->cancellable, &Pending::OnSent, pending_);
  g_object_unref(message);
}

}  // namespace player
