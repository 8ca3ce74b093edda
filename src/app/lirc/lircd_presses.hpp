#pragma once

// The key presses that LIRC clients ask for: a SEND_ONCE with its repeats, one press after
// another at the pace of the key's signal, and at most one key held (SEND_START) until
// SEND_STOP, from any client as with lircd, or lircd's most repeats. Each press goes to the app
// through its gateway; its answer comes back through the mailbox. On the socket's thread only.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/lirc/lircd_mailbox.hpp"
#include "app/lirc/lircd_protocol.hpp"
#include "gateway/app_gateway.hpp"

namespace tvremote {

// The socket's side of the presses: the clients are its own.
class LircdClients {
 public:
  virtual ~LircdClients() = default;
  // Sends `text` to the client, if it is still there.
  virtual void answer(std::uint64_t client, const std::string& text) = 0;
  // The client's command is done: its next one may be read.
  virtual void release(std::uint64_t client) = 0;
};

class LircdPresses {
 public:
  using Clock = std::chrono::steady_clock;

  // The app, the mailbox and the clients must outlive the presses.
  LircdPresses(AppGateway& app, std::shared_ptr<LircdMailbox> mailbox, LircdClients& clients);
  ~LircdPresses();  // the presses in flight are abandoned
  LircdPresses(const LircdPresses&) = delete;
  LircdPresses& operator=(const LircdPresses&) = delete;

  // A SEND_ONCE or SEND_START of `client`: true when its presses have begun and the client is
  // to wait for its answer; false when it has been answered at once.
  bool start(std::uint64_t client, LircdCommand command);
  // A SEND_STOP of `client`, answered at once.
  void stop_held(std::uint64_t client, const LircdCommand& command);
  // Presses what is due and gives up on answers that took too long.
  void press_due();
  // When press_due() has something to do next; none while only answers are awaited.
  std::optional<Clock::time_point> next_due() const;
  // The client has gone: its commands end, but a key it holds stays held, as with lircd, for
  // irsend sends SEND_START and SEND_STOP on connections of their own.
  void client_gone(std::uint64_t client);

 private:
  struct Job {
    std::uint64_t client = 0;
    LircdCommand command;
    bool held = false;
    int presses_left = 0;
    bool answered = false;       // the client has its reply
    AppCallPtr<SendReply> call;  // the press in flight, if any
    Clock::time_point deadline{};
    Clock::time_point next_press{};
  };

  void press(std::uint64_t job_id, Job& job);
  void take_answer(std::uint64_t job_id, const Expected<SendReply>& reply);
  void end_job(std::uint64_t job_id);

  AppGateway& app_;
  std::shared_ptr<LircdMailbox> mailbox_;
  LircdClients& clients_;
  std::map<std::uint64_t, Job> jobs_;
  std::optional<std::uint64_t> held_;
  std::uint64_t next_job_ = 1;
};

}  // namespace tvremote
