#pragma once

// A UNIX socket (and, when asked, a TCP address) that answers lircd's client protocol (see
// lircd_protocol.hpp), so that irsend, irexec scripts and home-automation LIRC integrations
// drive the running app. A send is a key
// press of the page: handed to the app through its gateway, which runs it on the main thread
// (haptic setting, emitter, failure toast, interstitial request); the answer goes back once
// the main thread has sent it. The keys that the IR receiver hears go to every client.
//
// One thread serves every client: each client's commands are answered in order, one at a
// time; a client that goes away mid-command ends that command's remaining presses (see
// lircd_presses.hpp for held keys). What goes wrong on that thread is logged.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/lirc/lircd_key_lines.hpp"
#include "app/lirc/lircd_listener.hpp"
#include "gateway/app_gateway.hpp"
#include "platform/expected.hpp"
#include "platform/log.hpp"

namespace tvremote {

// Enough for many home-automation clients at once. Beyond it the client idle the longest
// goes; while none is idle, more wait in the listen queue.
inline constexpr std::size_t kLircdMaxClients = 128;

struct LircdSocketOptions {
  // Called once, on the socket's thread, when the first command comes in.
  std::function<void()> on_first_command;
  // Also answer clients on this TCP address (lircd's --listen). Anyone who can reach it may
  // send keys: the protocol has no authentication.
  std::optional<LircdTcpAddress> tcp;
  // A client that sends part of a command line and no more for this long is let go: no client
  // takes that long over one line, but a stuck one would hold its place for ever.
  std::chrono::milliseconds unfinished_line_limit{30'000};
};

class LircdSocket {
 public:
  // Listens on `path` as LircdListener::unix_socket() says, and on `options.tcp` if given;
  // on at least one. The gateway and the log must outlive the socket.
  static Expected<std::unique_ptr<LircdSocket>> start(
      AppGateway& app, const std::optional<std::filesystem::path>& path, Log& log,
      LircdSocketOptions options = {});
  ~LircdSocket();  // stop()
  LircdSocket(const LircdSocket&) = delete;
  LircdSocket& operator=(const LircdSocket&) = delete;

  // Any thread: a signal the IR receiver heard. When a key of the catalogue sends it, every
  // client is told, between two answers, as lircd tells its clients (see lircd_key_lines.hpp).
  void heard(RecordedSignal signal, SignalEnd end);

  // The TCP port taken (with options.tcp port 0: a free one); 0 without TCP.
  std::uint16_t tcp_port() const;

  // Closes every client, ends the thread and removes the socket file. Idempotent.
  void stop();

  class Impl;

 private:
  explicit LircdSocket(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tvremote
