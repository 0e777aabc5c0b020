/*
 * Downloads a channel list over HTTP or HTTPS on the GLib main loop and hands the outcome to a
 * callback. Start drops any earlier fetch, checks the address and sends the request; OnSent judges
 * status and headers, then ReadMore and OnRead alternate until the body ends or a limit is passed.
 * A timer on the user module's loop bounds the whole exchange. Finish frees a record that still
 * has its owner, while a cancelled record stays alive until its pending callback deletes it.
 */
#include "player/channels/channel_list_fetch.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace player {

namespace {

constexpr gsize kReadChunk = 64 * 1024;

// Only whole mebibytes are shortened: 4194304 gives "4 MiB", while 1572864 (one and a half) stays
// "1572864 bytes", so the limit is never rounded in a message.
std::string SizeInWords(std::size_t bytes) {
  if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0) {
    return std::to_string(bytes >> 20) + " MiB";
  }
  return std::to_string(bytes) + " bytes";
}

// One fetch: exactly one asynchronous operation in flight at a time. Once
// cancelled (owner null) its callbacks only free it.
struct Request {
  // Doubles as the cancelled flag: callbacks must test it before touching anything of the Impl,
  // which may be gone by then.
  SoupChannelListFetcher::Impl* owner = nullptr;
  ChannelListFetcher::Done done;
  SoupMessage* message = nullptr;
  GCancellable* cancellable = g_cancellable_new();
  GInputStream* stream = nullptr;
  ChannelListResponse response;

  // Must not run while an operation is in flight, because that operation's callback still receives
  // this record's address.
  ~Request() {
    if (stream != nullptr) g_object_unref(stream);
    if (message != nullptr) g_object_unref(message);
    g_object_unref(cancellable);
  }
};

}  // namespace

struct SoupChannelListFetcher::Impl {
  SoupSession* session = nullptr;
  unsigned timeoutSeconds;
  std::size_t maxBytes;
  // Owned; its one timer, known by this record's address, is the current fetch's deadline.
  user::HWND deadlineWindow;
  // The fetch whose result is still wanted, or null. Start cancels first, so this and a pending
  // idle source are not set together.
  Request* current = nullptr;
  guint idle = 0;  // a failure found before any I/O, delivered from the loop
  ChannelListResponse early;
  Done earlyDone;

  Impl(user::MessageLoop& loop, unsigned timeout, std::size_t max)
      : timeoutSeconds(std::max(timeout, 1u)),
        maxBytes(max),
        deadlineWindow(user::CreateWindowHandle(loop)) {
    // libsoup's own timeout is restarted by every read, so it only ends a server
    // that goes silent; it stays as a backstop of the deadline's length, in the same words.
    session = soup_session_new_with_options("timeout", timeoutSeconds, "idle-timeout",
                                            timeoutSeconds, nullptr);
  }
  // Cancelling first detaches the record from this object, so a callback arriving later finds no
  // owner and does not reach freed memory.
  ~Impl() {
    Cancel();
    // Operations still in flight keep the session alive until they end.
    g_object_unref(session);
    user::DestroyWindowHandle(deadlineWindow);
  }

  // The address serves as a nonzero timer id and lets OnDeadline, a plain function pointer without
  // a data argument, find its object again.
  user::UINT_PTR DeadlineId() const { return reinterpret_cast<user::UINT_PTR>(this); }
  // Computed in 64 bits and then clamped: 4294967 seconds still fits as 4294967000 ms, while
  // 4294968 seconds would wrap and is held at 4294967295 ms.
  user::UINT DeadlineMs() const {
    const unsigned long long ms = 1000ull * timeoutSeconds;
    return static_cast<user::UINT>(
        std::min<unsigned long long>(ms, std::numeric_limits<user::UINT>::max()));
  }
  std::string Within() const {
    return " within " + std::to_string(timeoutSeconds) +
           (timeoutSeconds == 1 ? " second." : " seconds.");
  }

  // Drops the fetch without calling its callback. A request in flight is only detached here, not
  // deleted: GIO still completes the cancelled operation, and OnSent or OnRead then frees the
  // record together with the callback it holds.
  void Cancel() {
    if (idle != 0) {
      g_source_remove(idle);
      idle = 0;
      earlyDone = nullptr;
    }
    if (current != nullptr) {
      user::KillTimer(deadlineWindow, DeadlineId());
      current->owner = nullptr;
      g_cancellable_cancel(current->cancellable);
      current = nullptr;
    }
  }

  static void OnDeadline(user::HWND window, user::UINT, user::UINT_PTR id, user::DWORD) {
    // Timers are periodic: one deadline per fetch.
    user::KillTimer(window, id);
    reinterpret_cast<Impl*>(id)->DeadlinePassed();
  }

  // The fetch under way took too long, slow bytes or none: it is given up and
  // reported as failed. Its operation is still in flight; once cancelled, that
  // operation's callback frees the record.
  void DeadlinePassed() {
    Request* f = current;
    if (f == nullptr) return;
    // The stream exists only once OnSent has received the response headers, so it tells a silent
    // server from one whose body came too slowly.
    const bool answered = f->stream != nullptr;
    ChannelListResponse response = std::move(f->response);
    // Response and callback are moved out before Cancel, which gives up this object's pointer to
    // the record. The callback runs last, when no fetch is current, so it may start a new one.
    Done done = std::move(f->done);
    Cancel();
    response.ok = false;
    response.body.clear();
    response.failure = answered ? "The server did not send the whole channel list" + Within()
                                : "The server did not answer" + Within();
    if (done) done(response);
  }

  // Reports through an idle source, so the caller's callback does not run inside its own Fetch
  // call, just as with a failure from the network.
  void FailSoon(ChannelListResponse response, Done done) {
    early = std::move(response);
    earlyDone = std::move(done);
    idle = g_idle_add(
        +[](gpointer data) -> gboolean {
          auto* self = static_cast<Impl*>(data);
          // Cleared before the callback runs: if that starts another fetch, Cancel must not remove
          // the source now being dispatched, and a new idle id must not be overwritten afterwards.
          self->idle = 0;
          Done done = std::move(self->earlyDone);
          self->earlyDone = nullptr;
          const ChannelListResponse response = std::move(self->early);
          if (done) done(response);
          return G_SOURCE_REMOVE;
        },
        this);
  }

  // Needs a non-null error and copies its message into the result, so the caller can free the
  // error afterwards.
  std::string Describe(const GError* error) const {
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED)) {
      return "The server refused the connection.";
    }
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
      return "The server did not answer" + Within();
    }
    if (error->domain == G_RESOLVER_ERROR) {
      return std::string("The server's name could not be found (") + error->message + ").";
    }
    if (error->domain == G_TLS_ERROR) {
      return std::string("The secure connection failed (") + error->message + ").";
    }
    return std::string("The channel list could not be loaded (") + error->message + ").";
  }

  // Ends a fetch that is still current: hands over the response, frees the record.
  static void Finish(Request* f) {
    Impl* self = f->owner;
    user::KillTimer(self->deadlineWindow, self->DeadlineId());
    self->current = nullptr;
    Done done = std::move(f->done);
    const ChannelListResponse response = std::move(f->response);
    delete f;
    if (done) done(response);
  }

  // Discards a partly received body, so a failure does not carry half a list. The record is gone
  // on return, which is why callers return at once.
  static void Failed(Request* f, std::string why) {
    f->response.ok = false;
    f->response.failure = std::move(why);
    f->response.body.clear();
    Finish(f);
  }

  static void OnSent(GObject* source, GAsyncResult* result, gpointer data) {
    auto* f = static_cast<Request*>(data);
    GError* error = nullptr;
    // The operation must be finished even for a cancelled fetch, since it may hand back a stream
    // or an error that has to be released.
    f->stream = soup_session_send_finish(SOUP_SESSION(source), result, &error);
    if (f->owner == nullptr) {
      if (error != nullptr) g_error_free(error);
      delete f;
      return;
    }
    if (f->stream == nullptr) {
      std::string why =
          error != nullptr ? f->owner->Describe(error) : "The channel list could not be loaded.";
      if (error != nullptr) g_error_free(error);
      return Failed(f, std::move(why));
    }
    const guint status = soup_message_get_status(f->message);
    if (status < 200 || status >= 300) {
      const char* phrase = soup_message_get_reason_phrase(f->message);
      // HTTP/2 carries no reason phrase, so libsoup's standard one fills in: a 404 reads "The
      // server answered 404 Not Found."
      if (phrase == nullptr || *phrase == '\0') phrase = soup_status_get_phrase(status);
      std::string why = "The server answered " + std::to_string(status);
      if (phrase != nullptr && *phrase != '\0') why += std::string(" ") + phrase;
      return Failed(f, why + ".");
    }
    SoupMessageHeaders* headers = soup_message_get_response_headers(f->message);
    const goffset announced = soup_message_headers_get_content_length(headers);
    // Refuses an oversized list before reading any of it. The length is 0 when the server
    // announces none, so OnRead counts the received bytes as well.
    if (announced > 0 && static_cast<std::size_t>(announced) > f->owner->maxBytes) {
      return Failed(f, "The channel list is larger than " + SizeInWords(f->owner->maxBytes) + ".");
    }
    const char* type = soup_message_headers_get_one(headers, "Content-Type");
    f->response.contentType = type != nullptr ? type : "";
    // After redirects the message holds the final address, which replaces the requested one stored
    // by Start.
    gchar* uri = g_uri_to_string(soup_message_get_uri(f->message));
    f->response.address = uri;
    g_free(uri);
    ReadMore(f);
  }

  // Starts one read of at most 64 KiB; OnRead calls this again only after that read has finished,
  // keeping a single operation in flight.
  static void ReadMore(Request* f) {
    g_input_stream_read_bytes_async(f->stream, kReadChunk, G_PRIORITY_DEFAULT, f->cancellable,
                                    &Impl::OnRead, f);
  }

  static void OnRead(GObject* source, GAsyncResult* result, gpointer data) {
    auto* f = static_cast<Request*>(data);
    GError* error = nullptr;
    GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
    if (f->owner == nullptr) {
      if (error != nullptr) g_error_free(error);
      if (bytes != nullptr) g_bytes_unref(bytes);
      delete f;
      return;
    }
    if (bytes == nullptr) {
      std::string why = error != nullptr
                            ? std::string("The connection broke off (") + error->message + ")."
                            : "The connection broke off.";
      if (error != nullptr) g_error_free(error);
      return Failed(f, std::move(why));
    }
    gsize size = 0;
    const auto* chunk = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // An empty block, as opposed to a null one, marks the end of the stream and is the only way a
    // fetch succeeds.
    if (size == 0) {
      g_bytes_unref(bytes);
      f->response.ok = true;
      return Finish(f);
    }
    // Checked before appending, so the body never exceeds the limit: with a limit of 100 and 90
    // bytes held, 10 more are accepted and 11 are refused.
    if (f->response.body.size() + size > f->owner->maxBytes) {
      g_bytes_unref(bytes);
      return Failed(f, "The channel list is larger than " + SizeInWords(f->owner->maxBytes) + ".");
    }
    f->response.body.append(chunk, size);
    g_bytes_unref(bytes);
    ReadMore(f);
  }

  void Start(const std::string& address, Done done) {
    Cancel();
    GUri* uri = g_uri_parse(address.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr);
    const char* scheme = uri != nullptr ? g_uri_get_scheme(uri) : nullptr;
    const bool http = scheme != nullptr && (g_ascii_strcasecmp(scheme, "http") == 0 ||
                                            g_ascii_strcasecmp(scheme, "https") == 0);
    // Stays null for an unparsable address or another scheme, so both end in the same failure
    // below. The scheme belongs to the parsed address and must not be used once that is released.
    SoupMessage* message = http ? soup_message_new_from_uri("GET", uri) : nullptr;
    if (uri != nullptr) g_uri_unref(uri);
    if (message == nullptr) {
      ChannelListResponse response;
      response.address = address;
      response.failure = "This is not an http or https address.";
      return FailSoon(std::move(response), std::move(done));
    }
    auto* f = new Request;
    f->owner = this;
    f->done = std::move(done);
    f->message = message;
    f->response.address = address;
    current = f;
    // Armed once and not renewed by reads, so it limits the total time from here to the last byte.
    user::SetTimer(deadlineWindow, DeadlineId(), DeadlineMs(), &Impl::OnDeadline);
    soup_session_send_async(session, message, G_PRIORITY_DEFAULT, f->cancellable, &Impl::OnSent, f);
  }
};

SoupChannelListFetcher::SoupChannelListFetcher(user::MessageLoop& loop, unsigned timeoutSeconds,
                                               std::size_t maxBytes)
    : impl_(std::make_unique<Impl>(loop, timeoutSeconds, maxBytes)) {}

SoupChannelListFetcher::~SoupChannelListFetcher() = default;

void SoupChannelListFetcher::Fetch(const std::string& address, Done done) {
  impl_->Start(address, std::move(done));
}

void SoupChannelListFetcher::Cancel() {
  impl_->Cancel();
}

}  // namespace player
