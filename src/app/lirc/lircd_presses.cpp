#include "app/lirc/lircd_presses.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace tvremote {
namespace {

constexpr std::string_view kNoAnswer = "the app did not answer in time";

}  // namespace

LircdPresses::LircdPresses(AppGateway& app, std::shared_ptr<LircdMailbox> mailbox,
                           LircdClients& clients)
    : app_(app), mailbox_(std::move(mailbox)), clients_(clients) {}

LircdPresses::~LircdPresses() {
  for (auto& [id, job] : jobs_)
    if (job.call) job.call->abandon();
}

bool LircdPresses::start(std::uint64_t client, LircdCommand command) {
  if (held_) {
    const bool once = command.action == LircdAction::SendOnce;
    clients_.answer(client,
                    lircd_error(command.echo, once ? "busy: repeating" : "already repeating"));
    return false;
  }
  const std::uint64_t job_id = next_job_++;
  Job& job = jobs_[job_id];
  job.client = client;
  job.held = command.action == LircdAction::SendStart;
  job.presses_left = 1 + (job.held ? kLircdMaxRepeats : command.repeats);
  job.command = std::move(command);
  job.next_press = Clock::now();
  if (job.held) held_ = job_id;
  press(job_id, job);
  return true;
}

void LircdPresses::stop_held(std::uint64_t client, const LircdCommand& command) {
  const auto job = held_ ? jobs_.find(*held_) : jobs_.end();
  // A held key counts once its first press has gone out, when its client was told so.
  if (job == jobs_.end() || !job->second.answered) {
    return clients_.answer(client, lircd_error(command.echo, "not repeating"));
  }
  const LircdCommand& held = job->second.command;
  // Without a remote, SEND_STOP lets go of whatever key is held; without a key, of the
  // remote's.
  if (!command.remote.empty() && command.remote != held.remote)
    return clients_.answer(client, lircd_error(command.echo, "specified remote does not match"));
  if ((!command.key.key.empty() && command.key.key != held.key.key) ||
      (!command.key.learned.empty() && command.key.learned != held.key.learned))
    return clients_.answer(client, lircd_error(command.echo, "specified code does not match"));
  end_job(job->first);
  clients_.answer(client, lircd_success(command.echo));
}

void LircdPresses::press_due() {
  const Clock::time_point now = Clock::now();
  std::vector<std::uint64_t> given_up;
  for (auto& [id, job] : jobs_) {
    if (!job.call && job.presses_left > 0 && job.next_press <= now) {
      press(id, job);
    } else if (job.call && job.deadline <= now) {
      // Taken already, the answer is on its way; otherwise the press will never happen.
      if (job.call->abandon()) {
        given_up.push_back(id);
      } else {
        job.deadline = Clock::time_point::max();
      }
    }
  }
  for (const std::uint64_t id : given_up) take_answer(id, Error{std::string(kNoAnswer)});
}

std::optional<LircdPresses::Clock::time_point> LircdPresses::next_due() const {
  std::optional<Clock::time_point> next;
  for (const auto& [id, job] : jobs_) {
    const Clock::time_point due = job.call ? job.deadline : job.next_press;
    if (!next || due < *next) next = due;
  }
  return next;
}

void LircdPresses::client_gone(std::uint64_t client) {
  std::vector<std::uint64_t> orphaned;
  for (const auto& [job_id, job] : jobs_)
    if (job.client == client && !(job.held && job.answered)) orphaned.push_back(job_id);
  for (const std::uint64_t job_id : orphaned) end_job(job_id);
}

void LircdPresses::press(std::uint64_t job_id, Job& job) {
  job.call = std::make_shared<AppCall<SendReply>>(
      [this, mailbox = mailbox_, job_id](Expected<SendReply> reply) {
        // Run on the socket's thread, where the presses live as long as the mailbox is read.
        mailbox->post([this, job_id, reply = std::move(reply)] { take_answer(job_id, reply); });
      });
  const Clock::time_point now = Clock::now();
  job.deadline = now + app_.answer_timeout();
  job.next_press =
      std::max(now, job.next_press) + std::chrono::microseconds(job.command.repeat_interval_us);
  app_.send_key(job.command.key, job.call);
}

void LircdPresses::take_answer(std::uint64_t job_id, const Expected<SendReply>& reply) {
  auto found = jobs_.find(job_id);
  if (found == jobs_.end()) return;  // stopped, or its client has gone
  Job& job = found->second;
  job.call.reset();
  std::optional<std::string> failure;
  if (!reply) {
    failure = reply.error();
  } else if (reply->outcome == SendOutcome::UnknownKey && !job.command.key.learned.empty()) {
    failure = "unknown command: \"" + job.command.key.learned + "\"";  // as for the catalogue's
  } else if (reply->outcome != SendOutcome::Done) {
    failure = reply->reason;
  } else if (!reply->sent) {
    failure = "transmission failed";  // lircd's words; the app has shown its toast
  }
  if (failure) {
    if (!job.answered) clients_.answer(job.client, lircd_error(job.command.echo, *failure));
    return end_job(job_id);
  }
  --job.presses_left;
  const std::uint64_t client = job.client;
  const bool released = job.held && !job.answered;
  if (!job.answered && (job.held || job.presses_left == 0)) {
    job.answered = true;
    clients_.answer(client, lircd_success(job.command.echo));
  }
  if (job.presses_left == 0) {
    end_job(job_id);
  } else if (released) {
    clients_.release(client);  // a held key keeps going while its client sends more
  }
}

void LircdPresses::end_job(std::uint64_t job_id) {
  auto found = jobs_.find(job_id);
  if (found == jobs_.end()) return;
  if (found->second.call) found->second.call->abandon();
  const std::uint64_t client = found->second.client;
  // A held key's client was free once its first press had gone out.
  const bool client_waited = !found->second.held || !found->second.answered;
  if (held_ == job_id) held_.reset();
  jobs_.erase(found);
  if (client_waited) clients_.release(client);
}

}  // namespace tvremote
