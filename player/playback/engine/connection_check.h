#pragma once
// A connection attempt of our own to a channel's server, on the GLib loop, to
// find out why the media framework could not reach it (it only says that its
// stream failed). One attempt at a time; a new one or the end of the check
// cancels the one before, whose result is then never delivered.
#include <gio/gio.h>

#include <functional>
#include <string>

#include "player/playback/engine/playback_problem.h"

namespace player {

class ConnectionCheck {
 public:
  ConnectionCheck() = default;
  ~ConnectionCheck();
  ConnectionCheck(const ConnectionCheck&) = delete;
  ConnectionCheck& operator=(const ConnectionCheck&) = delete;

  // Connects to the address's host and port (defaultPort when it names none)
  // and calls done later from the loop. With askStatus, an http or https
  // server that takes the connection is asked for the address itself, and a
  // status of 400 or more is the outcome's httpStatus. False when the address
  // has no host.
  bool Start(const std::string& uri, int defaultPort, int timeoutSeconds, bool askStatus,
             std::function<void(const ConnectResult&)> done);
  void Cancel();
  bool Running() const { return cancellable_ != nullptr; }

 private:
  static void OnConnected(GObject* client, GAsyncResult* result, gpointer pending);
  static void OnAnswered(GObject* session, GAsyncResult* result, gpointer pending);
  // Delivers the outcome unless cancelled, and frees the attempt.
  static void Finish(void* pending, const ConnectResult& outcome);

  GCancellable* cancellable_ = nullptr;
  std::function<void(const ConnectResult&)> done_;
};

// What a failed connection's error means to a person.
ConnectResult ClassifyConnectError(const GError* error);

}  // namespace player
