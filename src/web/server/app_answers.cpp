#include "web/server/app_answers.hpp"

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
  const AnswerWaits::Ticket ticket(core.answer_waits());
  // The app's thread posts the answer here; the server's thread hands it to the wait.
  const std::shared_ptr<AppCallBase> call = action.start(
      [inbox = core.inbox(), waits = &core.answer_waits(), id = ticket.id()](WebResponse response) {
        inbox->post([waits, id, response = std::move(response)]() mutable {
          waits->answer(id, std::move(response));
        });
      });
  auto deadline = SteadyClock::now() + core.app().answer_timeout();
  bool taken_late = false;
  while (true) {
    if (std::optional<WebResponse> response = co_await ticket.answer_by(deadline)) {
      co_return std::move(*response);
    }
    // Taken by the loop just now: its answer gets one more wait.
    if (taken_late || call->abandon()) co_return no_answer(core.app());
    taken_late = true;
    deadline = SteadyClock::now() + core.app().answer_timeout();
  }
}

}  // namespace

asio::awaitable<WebResponse> answer(ServerCore& core, Routed routed) {
  if (auto* response = std::get_if<WebResponse>(&routed)) co_return std::move(*response);
  if (std::holds_alternative<SnapshotRead>(routed)) co_return co_await read_snapshot(core);
  co_return co_await run_action(core, std::get<AppAction>(routed));
}

}  // namespace tvremote::server
