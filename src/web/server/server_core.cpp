#include "web/server/server_core.hpp"

#include <boost/asio/post.hpp>

namespace tvremote::server {

asio::awaitable<void> sleep_until(asio::steady_timer& timer, SteadyClock::time_point deadline) {
  timer.expires_at(deadline);
  ErrorCode ignored;
  co_await timer.async_wait(with(ignored));
}

void Inbox::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (io_ != nullptr) asio::post(*io_, std::move(task));
}

void Inbox::close() {
  std::lock_guard lock(mutex_);
  io_ = nullptr;
}

void ServerCore::count_visit() {
  if (!visited.exchange(true) && options.on_first_visit) options.on_first_visit();
}

}  // namespace tvremote::server
