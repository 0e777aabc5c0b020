/*
 * Answers requests from a table of routes keyed by path: a fixed body, a redirect, or a stream of
 * one repeated byte. libsoup calls Handle for a request; for a stream it hooks WriteChunk to the
 * message's signals, so that each piece written asks for the next. Nothing is served until the
 * main context is iterated.
 */
#include "tests/support/local_http_server.h"

#include <libsoup/soup.h>

#include <memory>
#include <stdexcept>

#include "tests/support/loopback_port.h"

namespace testsupport {

struct LocalHttpServer::Impl {
  struct Entry {
    std::vector<uint8_t> body;
    int status = 200;
    std::string type;
    // Below 0 the entry is a fixed body; 0 is already a stream, one that ends without a byte.
    int64_t streamTotal = -1;
    uint8_t fill = 'x';
    std::string location;  // a redirect's target
  };
  SoupServer* server = nullptr;
  std::map<std::string, Entry> routes;
  // Points at the owner's requests_, so the static handler can update what Requests() returns.
  int* requests = nullptr;

  struct Streaming {
    SoupServerMessage* msg;
    int64_t left;
    uint8_t fill;
  };

  // Adds at most one chunk per call. A total of 600000 goes out as 262144, 262144 and 75712 bytes;
  // the fourth call finds nothing left and completes the body, without which the response would
  // never end.
  static void WriteChunk(SoupServerMessage* msg, gpointer user) {
    auto* s = static_cast<Streaming*>(user);
    if (s->left <= 0) {
      soup_message_body_complete(soup_server_message_get_response_body(msg));
      return;
    }
    const int64_t n = std::min<int64_t>(s->left, 256 * 1024);
    std::vector<uint8_t> chunk(static_cast<size_t>(n), s->fill);
    s->left -= n;
    // The chunk is a local vector that dies on return, so libsoup must take a copy.
    soup_message_body_append(soup_server_message_get_response_body(msg), SOUP_MEMORY_COPY,
                             chunk.data(), chunk.size());
  }

  // The server owns every stream's state until it goes: a client that hangs up
  // mid-stream may leave a message that never reports "finished".
  std::vector<std::unique_ptr<Streaming>> streams;

  static void Handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*,
                     gpointer user) {
    auto* self = static_cast<Impl*>(user);
    // Counted before the lookup, so redirects and 404 answers count too.
    ++*self->requests;
    auto it = self->routes.find(path);
    if (it == self->routes.end()) {
      soup_server_message_set_status(msg, 404, nullptr);
      return;
    }
    const Entry& e = it->second;
    if (!e.location.empty()) {
      soup_server_message_set_redirect(msg, 302, e.location.c_str());
      return;
    }
    soup_server_message_set_status(msg, static_cast<guint>(e.status), nullptr);
    if (e.streamTotal >= 0) {
      SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
      soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
      // The signal handlers keep a raw pointer to this state. Holding it by unique_ptr keeps that
      // address valid when the vector grows.
      self->streams.push_back(std::make_unique<Streaming>(Streaming{msg, e.streamTotal, e.fill}));
      Streaming* s = self->streams.back().get();
      g_signal_connect(msg, "wrote-chunk", G_CALLBACK(WriteChunk), s);
      // This signal starts the chain with the first chunk; "wrote-chunk" then carries it on.
      g_signal_connect(msg, "wrote-headers", G_CALLBACK(WriteChunk), s);
      return;
    }
    // Copied because a later Route call may replace the entry while the response is still being
    // sent.
    soup_server_message_set_response(msg, e.type.c_str(), SOUP_MEMORY_COPY,
                                     reinterpret_cast<const char*>(e.body.data()), e.body.size());
  }
};

LocalHttpServer::LocalHttpServer() : impl_(std::make_unique<Impl>()) {
  impl_->requests = &requests_;
  impl_->server = soup_server_new(nullptr, nullptr);
  soup_server_add_handler(impl_->server, nullptr, &Impl::Handle, impl_.get(), nullptr);
  GError* error = nullptr;
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  // Port 0 lets the system choose a free port; the real number is read back from the listening URI
  // below.
  GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
  g_object_unref(loopback);
  if (!soup_server_listen(impl_->server, address, static_cast<SoupServerListenOptions>(0),
                          &error)) {
    std::string why = error ? error->message : "unknown";
    g_object_unref(address);
    if (error) g_error_free(error);
    throw std::runtime_error("cannot listen on 127.0.0.1: " + why);
  }
  g_object_unref(address);
  GSList* uris = soup_server_get_uris(impl_->server);
  if (uris) port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

LocalHttpServer::~LocalHttpServer() {
  // Connections are dropped while impl_ still exists, because the handlers use its routes and
  // stream states.
  soup_server_disconnect(impl_->server);
  g_object_unref(impl_->server);
}

// Registering a path again replaces its earlier entry, whatever kind that was.
void LocalHttpServer::Route(const std::string& path, std::vector<uint8_t> body, int status,
                            const std::string& contentType) {
  impl_->routes[path] = Impl::Entry{std::move(body), status, contentType, -1, 'x', {}};
}

void LocalHttpServer::Redirect(const std::string& path, const std::string& location) {
  Impl::Entry e;
  e.location = location;
  impl_->routes[path] = std::move(e);
}

void LocalHttpServer::StreamRoute(const std::string& path, int64_t total, uint8_t fill) {
  impl_->routes[path] = Impl::Entry{{}, 200, "application/octet-stream", total, fill, {}};
}

// The path must start with '/', as it follows the port directly and is the key Handle looks up.
std::string LocalHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string LocalHttpServer::RefusedUrl() {
  return "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/x.gif";
}

}  // namespace testsupport
