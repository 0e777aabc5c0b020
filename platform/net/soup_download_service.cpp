/*
 * Fetches http and https addresses through one libsoup session, with a heap record per request,
 * and reports to the sink that asked. Start checks the address and sends; OnSent judges the status
 * and the announced length, gives one progress notification and begins reading; OnRead gathers
 * chunks until an empty one, when Complete hands over the bytes. A failure after the start goes
 * through Fail, as a progress notification with status 0. Cancelling marks a record, and the
 * callback still pending frees it. All callbacks run from the GLib main context, so downloads
 * advance only while that is iterated.
 */
#include "platform/net/soup_download_service.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <list>
#include <set>
#include <vector>

#include "platform/base/runtime_error.h"

namespace net {

namespace {
constexpr gsize kReadChunk = 64 * 1024;
constexpr int kDrainOnDestroyMs = 2000;
constexpr int32_t kErrInvalidAddress = 5;  // "Invalid procedure call or argument"

struct Download {
  SoupDownloadService::Impl* owner = nullptr;  // null once the service has gone
  host::AsyncReadSink* sink = nullptr;
  std::string propertyName;
  std::string target;
  SoupMessage* message = nullptr;
  // One per record, so cancelling a download leaves the others running.
  GCancellable* cancellable = g_cancellable_new();
  GInputStream* stream = nullptr;
  std::vector<uint8_t> data;
  int32_t status = 0;
  bool cancelled = false;  // no further notifications

  ~Download() {
    if (stream) g_object_unref(stream);
    if (message) g_object_unref(message);
    g_object_unref(cancellable);
  }
};
}  // namespace

// Each download has exactly one asynchronous operation in flight (send, then
// one read at a time); its callback owns the record when it is cancelled.
class SoupDownloadService::Impl {
 public:
  explicit Impl(int64_t maxBytes) : maxBytes_(maxBytes) {
    // The options are read as varargs: the timeouts, in seconds, must be unsigned and the list
    // must end in a null pointer.
    session_ = soup_session_new_with_options("timeout", 30u, "idle-timeout", 30u, nullptr);
  }
  // The order matters: cancel, so that the pending operations end early, then pump, then detach
  // what is left. Pumping also runs other callbacks that are ready on the default context, not
  // just those of the downloads.
  ~Impl() {
    for (Download* d : active_) Cancel(d);
    active_.clear();
    // Let the cancelled operations call back so their records are freed.
    PumpUntil([this] { return inFlight_ == 0; }, kDrainOnDestroyMs);
    for (Download* d : all_) d->owner = nullptr;  // their callbacks free them later
    g_object_unref(session_);
  }

  // Nothing is recorded until the address has been accepted, so a throw leaves the lists and the
  // in-flight count as they were.
  void Start(host::AsyncReadSink& sink, const std::string& target, const std::string& name) {
    GError* error = nullptr;
    GUri* uri = g_uri_parse(target.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), &error);
    if (!uri) {
      g_error_free(error);
      throw vb::RuntimeError(kErrInvalidAddress, "AsyncRead", "Invalid address");
    }
    const char* scheme = g_uri_get_scheme(uri);
    const bool http = scheme && (g_ascii_strcasecmp(scheme, "http") == 0 ||
                                 g_ascii_strcasecmp(scheme, "https") == 0);
    SoupMessage* message = http ? soup_message_new_from_uri("GET", uri) : nullptr;
    g_uri_unref(uri);
    if (!message) throw vb::RuntimeError(kErrInvalidAddress, "AsyncRead", "Invalid address");

    auto* d = new Download;
    d->owner = this;
    d->sink = &sink;
    d->propertyName = name;
    d->target = target;
    d->message = message;
    active_.push_back(d);
    all_.insert(d);
    ++inFlight_;
    soup_session_send_async(session_, message, G_PRIORITY_DEFAULT, d->cancellable, &Impl::OnSent,
                            d);
  }

  // Names match without regard to ASCII case. Several downloads of one sink may share a name, and
  // then all of them are cancelled.
  void CancelByName(host::AsyncReadSink& sink, const std::string& name) {
    CancelWhere([&](const Download* d) {
      return d->sink == &sink && g_ascii_strcasecmp(d->propertyName.c_str(), name.c_str()) == 0;
    });
  }

  void CancelSink(host::AsyncReadSink& sink) {
    CancelWhere([&](const Download* d) { return d->sink == &sink; });
  }

  size_t ActiveCount() const { return active_.size(); }
  int64_t PeakHeld() const { return peakHeld_; }

 private:
  template <typename Predicate>
  void CancelWhere(Predicate matches) {
    for (auto it = active_.begin(); it != active_.end();) {
      if (matches(*it)) {
        Cancel(*it);
        it = active_.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Must not free the record: the pending operation still holds the pointer and will pass it to
  // OnSent or OnRead.
  void Cancel(Download* d) {
    d->cancelled = true;
    g_cancellable_cancel(d->cancellable);
  }

  void Forget(Download* d) { active_.remove(d); }

  // A detached record (null owner) is only deleted, since the collections went with the service.
  // Forget may run a second time for a record here; removing an absent entry from the list does
  // nothing.
  static void Destroy(Download* d) {
    if (d->owner) {
      d->owner->Forget(d);
      d->owner->all_.erase(d);
    }
    delete d;
  }

  // The operation of a cancelled download has ended: free its record.
  static bool EndedCancelled(Download* d) {
    // A null owner counts as cancelled, so past this check the callbacks use the owner without
    // testing it.
    if (!d->cancelled && d->owner) return false;
    Destroy(d);
    return true;
  }

  host::AsyncProperty Describe(const Download* d, int32_t status) const {
    host::AsyncProperty p;
    p.StatusCode = status;
    p.PropertyName = d->propertyName;
    p.Target = d->target;
    p.BytesRead = static_cast<int64_t>(d->data.size());
    // The total repeats the bytes held, not the announced length: 0 of 0 in the progress after the
    // headers, the full size on completion.
    p.BytesMax = p.BytesRead;
    return p;
  }

  // Reports the error status; the sink may cancel from inside the notification.
  void Fail(Download* d) {
    // The description and the sink are copied out and the record freed before the sink is called,
    // so a cancel made inside the notification no longer finds this download.
    Forget(d);
    host::AsyncProperty p = Describe(d, 0);
    host::AsyncReadSink* sink = d->sink;
    Destroy(d);
    sink->OnAsyncReadProgress(p);
  }

  void Complete(Download* d) {
    Forget(d);
    host::AsyncProperty p = Describe(d, d->status);
    p.Value = vb::ByteArray::FromBytes(0, d->data.data(), d->data.size());
    host::AsyncReadSink* sink = d->sink;
    Destroy(d);
    sink->OnAsyncReadComplete(p);
  }

  void ReadMore(Download* d) {
    // Balanced by the decrement in OnRead; the destructor's wait relies on the count reaching 0.
    ++inFlight_;
    g_input_stream_read_bytes_async(d->stream, kReadChunk, G_PRIORITY_DEFAULT, d->cancellable,
                                    &Impl::OnRead, d);
  }

  static void OnSent(GObject* source, GAsyncResult* result, gpointer user) {
    auto* d = static_cast<Download*>(user);
    GError* error = nullptr;
    GInputStream* stream = soup_session_send_finish(SOUP_SESSION(source), result, &error);
    if (error) g_error_free(error);
    Impl* self = d->owner;
    if (self) --self->inFlight_;
    // Stored before the cancel check, so that freeing the record also releases a stream that
    // arrived after the cancel.
    d->stream = stream;
    if (EndedCancelled(d)) return;
    if (!stream) return self->Fail(d);
    d->status = static_cast<int32_t>(soup_message_get_status(d->message));
    if (d->status < 200 || d->status >= 300) return self->Fail(d);
    const goffset announced =
        soup_message_headers_get_content_length(soup_message_get_response_headers(d->message));
    // A response without a content length gives 0 here and passes; the check in OnRead then bounds
    // it.
    if (announced > self->maxBytes_) return self->Fail(d);

    host::AsyncProperty p = self->Describe(d, d->status);
    d->sink->OnAsyncReadProgress(p);
    // No operation is pending at this point, so no later callback would free the record; it has to
    // happen here.
    if (d->cancelled) {  // cancelled from inside the notification
      Destroy(d);
      return;
    }
    self->ReadMore(d);
  }

  static void OnRead(GObject* source, GAsyncResult* result, gpointer user) {
    auto* d = static_cast<Download*>(user);
    GError* error = nullptr;
    GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
    if (error) g_error_free(error);
    Impl* self = d->owner;
    if (self) --self->inFlight_;
    if (EndedCancelled(d)) {
      if (bytes) g_bytes_unref(bytes);
      return;
    }
    if (!bytes) return self->Fail(d);
    gsize size = 0;
    const auto* chunk = static_cast<const uint8_t*>(g_bytes_get_data(bytes, &size));
    // An empty chunk is the end of the stream. A response without a body therefore completes with
    // no data rather than failing.
    if (size == 0) {
      g_bytes_unref(bytes);
      return self->Complete(d);
    }
    // Checked before the chunk is appended, so the data held stays within the limit. With a limit
    // of 100000 and 65536 bytes held, a chunk of 40000 would make 105536, and the download fails.
    if (static_cast<int64_t>(d->data.size() + size) > self->maxBytes_) {
      g_bytes_unref(bytes);
      return self->Fail(d);
    }
    d->data.insert(d->data.end(), chunk, chunk + size);
    g_bytes_unref(bytes);
    self->peakHeld_ = std::max<int64_t>(self->peakHeld_, static_cast<int64_t>(d->data.size()));
    self->ReadMore(d);
  }

  SoupSession* session_ = nullptr;
  int64_t maxBytes_;
  int64_t peakHeld_ = 0;
  int inFlight_ = 0;
  // Downloads that may still notify; a cancelled one leaves this list at once but stays in all_
  // until it is freed.
  std::list<Download*> active_;
  std::set<Download*> all_;  // every record not yet freed
};

SoupDownloadService::SoupDownloadService(int64_t maxBytes)
    : impl_(std::make_unique<Impl>(maxBytes)) {}

// Defined here because the unique_ptr needs the complete Impl to delete it.
SoupDownloadService::~SoupDownloadService() = default;

// The result kind and the options do not alter the request: the data is delivered as bytes
// whatever was asked for.
void SoupDownloadService::AsyncRead(host::AsyncReadSink& sink, const std::string& target,
                                    host::AsyncReadType, const std::string& propertyName,
                                    uint32_t) {
  impl_->Start(sink, target, propertyName);
}

void SoupDownloadService::CancelAsyncRead(host::AsyncReadSink& sink,
                                          const std::string& propertyName) {
  impl_->CancelByName(sink, propertyName);
}

void SoupDownloadService::CancelAll(host::AsyncReadSink& sink) {
  impl_->CancelSink(sink);
}

size_t SoupDownloadService::ActiveCount() const {
  return impl_->ActiveCount();
}

int64_t SoupDownloadService::PeakHeldBytes() const {
  return impl_->PeakHeld();
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const gint64 deadline = g_get_monotonic_time() + gint64{timeoutMs} * 1000;
  GMainContext* context = g_main_context_default();
  // The iteration does not block, so the deadline is noticed even when no event comes; an idle
  // pass sleeps 1 ms to spare the processor. A timeout of 0 runs no iteration and just returns
  // done().
  while (!done() && g_get_monotonic_time() < deadline) {
    if (!g_main_context_iteration(context, FALSE)) g_usleep(1000);
  }
  return done();
}

}  // namespace net
