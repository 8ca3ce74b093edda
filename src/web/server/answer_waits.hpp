#pragma once

// Boost 1.74's awaitable.hpp uses std::exchange without including <utility>.
#include <utility>
//
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "web/server/deadlines.hpp"
#include "web/web_message.hpp"

// Requests waiting for the app's answers. Internal to src/web/server.
namespace tvremote::server {

// The coroutines of requests whose answer the app owes. An answer resumes its coroutine at once,
// on the thread that hands it over (the server's), instead of through the I/O context's queue:
// that trip would cost a look at every socket on the way.
class AnswerWaits {
 public:
  using Id = std::uint64_t;

  explicit AnswerWaits(Deadlines& deadlines) : deadlines_(deadlines) {}
  ~AnswerWaits() = default;
  AnswerWaits(const AnswerWaits&) = delete;
  AnswerWaits& operator=(const AnswerWaits&) = delete;

  // A request's place among the waits, from before its action starts until it is answered; an
  // answer that comes meanwhile, even before the wait begins, is kept for it.
  class Ticket {
   public:
    explicit Ticket(AnswerWaits& waits) : waits_(waits), id_(waits.open()) {}
    ~Ticket() { waits_.close(id_); }
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;

    Id id() const { return id_; }
    // The answer, or nothing once `deadline` passed without one.
    boost::asio::awaitable<std::optional<WebResponse>> answer_by(
        SteadyClock::time_point deadline) const {
      return waits_.wait(id_, deadline);
    }

   private:
    AnswerWaits& waits_;
    Id id_;
  };

  // Server thread: the answer of the request `id`, dropped when it no longer waits.
  void answer(Id id, WebResponse response);
  // Hands the coroutines still waiting to the I/O context, which ends them when it goes: call it
  // while the context is there, and keep this until it has gone.
  void end_all();

 private:
  // The suspended coroutine, to be resumed with its answer or nothing.
  struct Resumption {
    virtual ~Resumption() = default;
    virtual void resume(std::optional<WebResponse> response) = 0;
  };
  template <typename Handler>
  struct HeldHandler final : Resumption {
    explicit HeldHandler(Handler&& held) : handler(std::move(held)) {}
    void resume(std::optional<WebResponse> response) override {
      std::move(handler)(std::move(response));
    }
    Handler handler;
  };
  struct Waiting final : Expiring {
    explicit Waiting(Deadlines& deadlines) : deadline(deadlines, *this) {}
    void expire() override;

    std::optional<WebResponse> early;
    std::unique_ptr<Resumption> suspended;
    Deadline deadline;
  };

  Id open();
  void close(Id id) { waiting_.erase(id); }
  boost::asio::awaitable<std::optional<WebResponse>> wait(Id id, SteadyClock::time_point deadline);
  // Takes the coroutine out before resuming it: it may close its wait, and this entry with it.
  static void resume(Waiting& waiting, std::optional<WebResponse> response);

  Deadlines& deadlines_;
  Id next_id_ = 0;
  std::map<Id, std::unique_ptr<Waiting>> waiting_;
};

}  // namespace tvremote::server
