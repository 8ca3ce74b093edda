#pragma once

// The LIST commands of the learned remote: its keys are the app's to say, so each such LIST
// asks the app through its gateway, and the client waits for the answer while the socket's
// thread serves the others. The answer comes back through the mailbox. On the socket's thread
// only.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "app/lirc/lircd_mailbox.hpp"
#include "app/lirc/lircd_presses.hpp"
#include "app/lirc/lircd_protocol.hpp"
#include "gateway/app_gateway.hpp"

namespace tvremote {

class LircdLearnedLists {
 public:
  using Clock = std::chrono::steady_clock;

  // The app, the mailbox and the clients must outlive the lists.
  LircdLearnedLists(AppGateway& app, std::shared_ptr<LircdMailbox> mailbox, LircdClients& clients);
  ~LircdLearnedLists();  // the questions in flight are abandoned
  LircdLearnedLists(const LircdLearnedLists&) = delete;
  LircdLearnedLists& operator=(const LircdLearnedLists&) = delete;

  // A ListLearned command of `client`, which is to wait for its answer.
  void start(std::uint64_t client, LircdCommand command);
  // Answers with an error the questions that the app took too long over.
  void give_up_late();
  // The earliest deadline of a question in flight.
  std::optional<Clock::time_point> next_due() const;
  // The client has gone: its question is dropped.
  void client_gone(std::uint64_t client);

 private:
  struct Question {
    std::uint64_t client = 0;
    LircdCommand command;
    AppCallPtr<LearnReply> call;
    Clock::time_point deadline{};
  };

  void take_answer(std::uint64_t id, const Expected<LearnReply>& reply);

  AppGateway& app_;
  std::shared_ptr<LircdMailbox> mailbox_;
  LircdClients& clients_;
  std::map<std::uint64_t, Question> questions_;
  std::uint64_t next_question_ = 1;
};

}  // namespace tvremote
