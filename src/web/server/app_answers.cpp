#include "web/server/app_answers.hpp"

// GCC 12 pairs the coroutine frames' own operator delete (Asio's) with the global operator new
// and warns about a mismatch that is not there.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace tvremote::server {
namespace {

WebResponse no_answer(const WebGateway& app) {
  return error_response(
      503, "the app did not answer within " + std::to_string(app.answer_timeout().count()) + " ms");
}

asio::awaitable<WebResponse> read_snapshot(ServerCore& core) {
  // Before the app's first frame there is nothing to show yet; the first snapshot is waited for
  // as an action's answer would be.
  const auto deadline = SteadyClock::now() + core.app().answer_timeout();
  asio::steady_timer wake(core.io());
  SnapshotWaiter waiter(core, wake);
  SnapshotPtr latest = core.app().snapshots().latest();
  while (!latest && SteadyClock::now() < deadline) {
    co_await sleep_until(wake, deadline);
    latest = core.app().snapshots().latest();
  }
  if (!latest) co_return no_answer(core.app());
  co_return snapshot_response(latest);
}

asio::awaitable<WebResponse> run_action(ServerCore& core, const AppAction& action) {
  // Touched on the server thread only; the app's thread posts the answer here.
  struct Answer {
    std::optional<WebResponse> response;
    asio::steady_timer* wake = nullptr;
  };
  auto answer = std::make_shared<Answer>();
  asio::steady_timer wake(core.io());
  answer->wake = &wake;
  struct Unhook {
    Answer& answer;
    ~Unhook() { answer.wake = nullptr; }
  } unhook{*answer};

  const std::shared_ptr<AppCallBase> call =
      action.start([inbox = core.inbox(), answer](WebResponse response) {
        inbox->post([answer, response = std::move(response)]() mutable {
          answer->response = std::move(response);
          if (answer->wake != nullptr) answer->wake->cancel();
        });
      });
  auto deadline = SteadyClock::now() + core.app().answer_timeout();
  bool taken_late = false;
  while (!answer->response) {
    co_await sleep_until(wake, deadline);
    if (answer->response || SteadyClock::now() < deadline) continue;
    // Taken by the loop just now: its answer gets one more wait.
    if (!taken_late && !call->abandon()) {
      taken_late = true;
      deadline = SteadyClock::now() + core.app().answer_timeout();
      continue;
    }
    co_return no_answer(core.app());
  }
  co_return std::move(*answer->response);
}

}  // namespace

asio::awaitable<WebResponse> answer(ServerCore& core, Routed routed) {
  if (auto* response = std::get_if<WebResponse>(&routed)) co_return std::move(*response);
  if (std::holds_alternative<SnapshotRead>(routed)) co_return co_await read_snapshot(core);
  co_return co_await run_action(core, std::get<AppAction>(routed));
}

}  // namespace tvremote::server

#pragma GCC diagnostic pop
