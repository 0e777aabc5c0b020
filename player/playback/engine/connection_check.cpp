/*
 * Runs an attempt as a chain of asynchronous steps on the GLib loop: connect, ask for the HTTP
 * status if wanted, then finish. A heap-allocated Pending carries the attempt from step to step,
 * and Finish frees it whether or not it was cancelled, so an attempt may outlive the
 * ConnectionCheck that began it. The shared cancellable tells the last step whether the owner may
 * still be touched. Nothing here is locked, so calls and callbacks belong on the same thread.
 */
#include "player/playback/engine/connection_check.h"

#include <libsoup/soup.h>

#include <exception>

namespace player {

namespace {
// One attempt: the owner is reached only while the attempt is not cancelled,
// and a cancelled attempt is always cancelled before its owner goes.
struct Pending {
  ConnectionCheck* owner;
  GCancellable* cancellable;  // a reference of its own
  std::string uri;
  int timeoutSeconds;
  bool askStatus;
  SoupSession* session = nullptr;  // the question to the server, once connected
  SoupMessage* message = nullptr;
  // The message and session are still null when the attempt ended without an HTTP request;
  // g_clear_object skips null.
  ~Pending() {
    g_clear_object(&message);
    g_clear_object(&session);
    g_object_unref(cancellable);
  }
};

bool AsksHttp(const std::string& uri) {
  return g_str_has_prefix(uri.c_str(), "http://") || g_str_has_prefix(uri.c_str(), "https://");
}
}  // namespace

// A null error counts as connected, so OnConnected can pass on whatever it got. Codes mean
// something only within their domain, hence the domain is compared first. Resolver and I/O codes
// not listed end up as kOther with GLib's own message.
ConnectResult ClassifyConnectError(const GError* error) {
  if (error == nullptr) return {ConnectOutcome::kConnected, {}};
  if (error->domain == G_RESOLVER_ERROR) {
    if (error->code == G_RESOLVER_ERROR_NOT_FOUND) return {ConnectOutcome::kUnknownHost, {}};
    if (error->code == G_RESOLVER_ERROR_TEMPORARY_FAILURE) {
      return {ConnectOutcome::kLookupFailed, {}};
    }
  }
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CONNECTION_REFUSED:
        return {ConnectOutcome::kRefused, {}};
      case G_IO_ERROR_TIMED_OUT:
        return {ConnectOutcome::kTimedOut, {}};
      case G_IO_ERROR_HOST_NOT_FOUND:
        return {ConnectOutcome::kUnknownHost, {}};
      default:
        break;
    }
  }
  return {ConnectOutcome::kOther, error->message != nullptr ? error->message : ""};
}

ConnectionCheck::~ConnectionCheck() {
  Cancel();
}

void ConnectionCheck::Cancel() {
  if (cancellable_ == nullptr) return;
  // This does not free the attempt: its callback still arrives later, and Finish deletes the
  // Pending there without calling anyone.
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  cancellable_ = nullptr;
  // Also releases whatever the callback had captured.
  done_ = nullptr;
}

bool ConnectionCheck::Start(const std::string& uri, int defaultPort, int timeoutSeconds,
                            bool askStatus, std::function<void(const ConnectResult&)> done) {
  Cancel();
  // The earlier attempt is already cancelled at this point, and done is not called when false is
  // returned.
  if (uri.empty() || defaultPort <= 0) return false;
  GSocketClient* client = g_socket_client_new();
  g_socket_client_set_timeout(client, static_cast<guint>(timeoutSeconds));
  cancellable_ = g_cancellable_new();
  done_ = std::move(done);
  // The extra reference keeps the cancellable readable after Cancel has dropped the owner's. An
  // address that is neither http nor https gets the connection test alone, whatever askStatus
  // says.
  auto* pending = new Pending{this, G_CANCELLABLE(g_object_ref(cancellable_)), uri, timeoutSeconds,
                              askStatus && AsksHttp(uri)};
  g_socket_client_connect_to_uri_async(client, uri.c_str(), static_cast<guint16>(defaultPort),
                                       cancellable_, &ConnectionCheck::OnConnected, pending);
  g_object_unref(client);  // the attempt holds it until it is done
  return true;
}

void ConnectionCheck::OnConnected(GObject* client, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  GError* error = nullptr;
  GSocketConnection* connection =
      g_socket_client_connect_to_uri_finish(G_SOCKET_CLIENT(client), result, &error);
  if (connection != nullptr) {
    // Only the fact of connecting mattered; the HTTP request below goes through a session of its
    // own.
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    g_object_unref(connection);
  }
  // A cancelled attempt sends no request and goes straight to Finish to be freed.
  if (error == nullptr && pending->askStatus && !g_cancellable_is_cancelled(pending->cancellable)) {
    // The server takes connections: what does it answer for the channel itself?
    pending->message = soup_message_new("GET", pending->uri.c_str());
    // libsoup gives null for an address it cannot parse; the successful connection is then the
    // result.
    if (pending->message != nullptr) {
      pending->session = soup_session_new_with_options(
          "timeout", static_cast<guint>(pending->timeoutSeconds), nullptr);
      soup_session_send_async(pending->session, pending->message, G_PRIORITY_DEFAULT,
                              pending->cancellable, &ConnectionCheck::OnAnswered, pending);
      // OnAnswered now owns the attempt, and falling through to Finish would delete it under the
      // running request.
      return;
    }
  }
  Finish(pending, ClassifyConnectError(error));
  g_clear_error(&error);
}

void ConnectionCheck::OnAnswered(GObject* session, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  GError* error = nullptr;
  GInputStream* body = soup_session_send_finish(SOUP_SESSION(session), result, &error);
  // Only the status is wanted: the body is left unread, the connection closed.
  if (body != nullptr) g_object_unref(body);
  ConnectResult outcome{ConnectOutcome::kConnected, {}};
  if (error == nullptr) {
    const guint status = soup_message_get_status(pending->message);
    // A 404 is passed on as 404, while a 200 leaves httpStatus at its default.
    if (status >= 400) outcome.httpStatus = static_cast<int>(status);
  }
  // A server that took the connection and then said nothing stays "connected".
  g_clear_error(&error);
  Finish(pending, outcome);
}

void ConnectionCheck::Finish(void* data, const ConnectResult& outcome) {
  auto* pending = static_cast<Pending*>(data);
  // Tested before the owner is read, since after a cancellation the owner may no longer exist.
  const bool cancelled = g_cancellable_is_cancelled(pending->cancellable);
  if (!cancelled) {
    ConnectionCheck* self = pending->owner;
    // The owner is cleared before the call, so inside done Running() is already false and a check
    // started there is not wiped afterwards. From the call on, self must not be used.
    auto done = std::move(self->done_);
    g_object_unref(self->cancellable_);
    self->cancellable_ = nullptr;
    self->done_ = nullptr;
    // An exception must not travel through the GLib C code that called us; caught here, it also
    // cannot skip the delete below.
    try {
      if (done) done(outcome);  // may start another check or destroy the owner
    } catch (const std::exception& e) {
      g_warning("connection check: %s", e.what());
    } catch (...) {
      g_warning("connection check: unknown failure");
    }
  }
  delete pending;
}

}  // namespace player
