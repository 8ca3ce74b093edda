/*
 * Parks a request's coroutine under an id until its answer or its deadline resumes it. Whichever
 * comes first moves the handler out of the entry, so one wait resumes once.
 */
#include "web/server/answer_waits.hpp"

namespace tvremote::server {

void AnswerWaits::end_all() {
  for (auto& [id, waiting] : waiting_) {
    waiting->deadline.clear();
    waiting->suspended.reset();
  }
}

AnswerWaits::Id AnswerWaits::open() {
  // Ids are not reused, so an answer that comes after its request closed finds no entry instead of
  // another request's.
  const Id id = next_id_++;
  waiting_.emplace(id, std::make_unique<Waiting>(deadlines_));
  return id;
}

void AnswerWaits::answer(Id id, WebResponse response) {
  const auto found = waiting_.find(id);
  if (found == waiting_.end()) return;
  Waiting& waiting = *found->second;
  if (!waiting.suspended) {
    waiting.early = std::move(response);
    return;
  }
  resume(waiting, std::move(response));
}

void AnswerWaits::Waiting::expire() {
  if (suspended) AnswerWaits::resume(*this, std::nullopt);
}

void AnswerWaits::resume(Waiting& waiting, std::optional<WebResponse> response) {
  // Cleared before the resume, as `waiting` may be destroyed by the time the resumed coroutine
  // hands control back.
  waiting.deadline.clear();
  const std::unique_ptr<Resumption> suspended = std::move(waiting.suspended);
  suspended->resume(std::move(response));
}

boost::asio::awaitable<std::optional<WebResponse>> AnswerWaits::wait(
    Id id, SteadyClock::time_point deadline) {
  Waiting& waiting = *waiting_.at(id);
  // An answer already kept wins even when the deadline has passed.
  if (waiting.early) co_return std::exchange(waiting.early, std::nullopt);
  if (SteadyClock::now() >= deadline) co_return std::nullopt;
  co_return co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&,
                                                 void(std::optional<WebResponse>)>(
      [&waiting, deadline](auto handler) {
        waiting.suspended = std::make_unique<HeldHandler<decltype(handler)>>(std::move(handler));
        waiting.deadline.set(deadline);
      },
      boost::asio::use_awaitable);
}

}  // namespace tvremote::server
