/*
 * Keeps a question for each LIST that waits on the app, under an id that is not used again.
 * start() sends the question, and its answer comes back as a letter that runs take_answer();
 * give_up_late() calls the same method with an error. Whichever comes first erases the question,
 * so the client is answered once.
 */
#include "app/lirc/lircd_learned_lists.hpp"

#include <string>
#include <utility>
#include <vector>

namespace tvremote {

LircdLearnedLists::LircdLearnedLists(AppGateway& app, std::shared_ptr<LircdMailbox> mailbox,
                                     LircdClients& clients)
    : app_(app), mailbox_(std::move(mailbox)), clients_(clients) {}

LircdLearnedLists::~LircdLearnedLists() {
  for (auto& [id, question] : questions_) question.call->abandon();
}

void LircdLearnedLists::start(std::uint64_t client, LircdCommand command) {
  const std::uint64_t id = next_question_++;
  // The callback carries the id and no reference to this entry, which may be erased before the
  // answer comes.
  Question& question = questions_[id];
  question.client = client;
  question.command = std::move(command);
  question.deadline = Clock::now() + app_.answer_timeout();
  question.call = std::make_shared<AppCall<LearnReply>>(
      [this, mailbox = mailbox_, id](Expected<LearnReply> reply) {
        // Run on the socket's thread, where the lists live as long as the mailbox is read.
        mailbox->post([this, id, reply = std::move(reply)] { take_answer(id, reply); });
      });
  app_.learn(LearnRequest{}, question.call);
}

void LircdLearnedLists::give_up_late() {
  const Clock::time_point now = Clock::now();
  // Collected first, because take_answer() erases from the map that the loop is walking.
  std::vector<std::uint64_t> late;
  for (auto& [id, question] : questions_) {
    if (question.deadline > now) continue;
    // Taken already, the answer is on its way.
    if (question.call->abandon()) {
      late.push_back(id);
    } else {
      // No longer due: otherwise next_due() would keep returning a time already past.
      question.deadline = Clock::time_point::max();
    }
  }
  for (const std::uint64_t id : late) take_answer(id, Error{"the app did not answer in time"});
}

std::optional<LircdLearnedLists::Clock::time_point> LircdLearnedLists::next_due() const {
  std::optional<Clock::time_point> next;
  for (const auto& [id, question] : questions_)
    if (!next || question.deadline < *next) next = question.deadline;
  return next;
}

void LircdLearnedLists::client_gone(std::uint64_t client) {
  for (auto it = questions_.begin(); it != questions_.end();) {
    if (it->second.client != client) {
      ++it;
      continue;
    }
    it->second.call->abandon();
    // erase() returns the next entry, so the loop does not step on from an erased one.
    it = questions_.erase(it);
  }
}

void LircdLearnedLists::take_answer(std::uint64_t id, const Expected<LearnReply>& reply) {
  const auto found = questions_.find(id);
  if (found == questions_.end()) return;  // its client has gone
  // Moved out and erased before the client is answered, so the calls below do not depend on the
  // map.
  const Question question = std::move(found->second);
  questions_.erase(found);
  clients_.answer(question.client, reply ? lircd_learned_list(question.command, reply->keys)
                                         : lircd_error(question.command.echo, reply.error()));
  clients_.release(question.client);
}

}  // namespace tvremote
