#pragma once
// The host's asynchronous download service, as the control sees it: a request
// names an address, a result kind, a property name and options; progress and
// completion arrive later on the loop thread, each with a description of the
// download.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/safe_array.h"

namespace host {

enum class AsyncReadType { File = 0, Picture = 1, ByteArray = 2 };
enum AsyncReadOptions : uint32_t {
  vbAsyncReadSynchronousDownload = 1,
  vbAsyncReadOfflineOperation = 2,
  vbAsyncReadForceUpdate = 4,
  vbAsyncReadResynchronize = 8,
  vbAsyncReadGetFromCacheIfNetFail = 0x80000,
};

struct AsyncProperty {
  int32_t StatusCode = 0;  // HTTP status while running; 0 = error
  std::string PropertyName;
  std::string Target;   // the address
  int64_t BytesMax = 0; // total size in bytes (as reported; 0 unknown)
  int64_t BytesRead = 0;
  vb::ByteArray Value;  // the data, on completion (lower bound 0)
};

// Receives the notifications of one download.
class AsyncReadSink {
 public:
  virtual ~AsyncReadSink() = default;
  virtual void OnAsyncReadProgress(AsyncProperty& property) = 0;
  virtual void OnAsyncReadComplete(AsyncProperty& property) = 0;
};

class DownloadService {
 public:
  virtual ~DownloadService() = default;
  // Starts a download; throws vb::RuntimeError when the request is refused.
  virtual void AsyncRead(AsyncReadSink& sink, const std::string& target, AsyncReadType type,
                         const std::string& propertyName, uint32_t options) = 0;
  // Cancels the sink's download of that property name; no further notifications.
  virtual void CancelAsyncRead(AsyncReadSink& sink, const std::string& propertyName) = 0;
  // Drops every download of a sink that is going away.
  virtual void CancelAll(AsyncReadSink& sink) = 0;
};

}  // namespace host
