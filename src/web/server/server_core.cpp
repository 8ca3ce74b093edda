/*
 * Keeps the shared lists behind the server's coroutines: who waits on its client, who waits for a
 * snapshot, and which streams are live. A part that enters a list gets an iterator as its place
 * and hands it back to leave. Work posted through the inbox is run here in batches, and a new
 * connection at the limit costs a waiting one its place.
 */
#include "web/server/server_core.hpp"

#include <boost/asio/post.hpp>

#include "web/phone_addresses.hpp"
#include "web/server/connection.hpp"
#include "web/setup_info.hpp"

namespace tvremote::server {

asio::awaitable<void> sleep_until(asio::steady_timer& timer, SteadyClock::time_point deadline) {
  timer.expires_at(deadline);
  ErrorCode ignored;
  // A cancel and a passed deadline both just resume the caller, so it has to check its own
  // condition again.
  co_await timer.async_wait(with(ignored));
}

bool ServerCore::run_handed_work() {
  // Cleared before the inbox is emptied, so a doorbell rung while the tasks run makes the next
  // call look again.
  if (!handed_work_.exchange(false)) return false;
  for (std::function<void()>& task : inbox_->take_all()) task();
  return true;
}

void ServerCore::take_acceptors(std::list<Tcp::acceptor> acceptors, const std::string& host) {
  acceptors_ = std::move(acceptors);
  // Needs at least one acceptor; reading the port from the socket turns a requested 0 into the
  // real one.
  bound_ = ListenAddress{host, acceptors_.front().local_endpoint().port()};
  guard_.emplace(token_, bound_, options_.machine);
  facts_.setup_body =
      setup_json(bound_, phone_urls(bound_, options_.machine.addresses, token_.value()),
                 options_.emitter)
          .dump();
}

void ServerCore::each_acceptor(const std::function<void(Tcp::acceptor&)>& start) {
  for (Tcp::acceptor& acceptor : acceptors_) start(acceptor);
}

void ServerCore::count_visit() {
  if (!visited_.exchange(true) && options_.on_first_visit) options_.on_first_visit();
}

bool ServerCore::make_room() {
  if (open_connections_ < options_.limits.max_connections) return true;
  for (std::list<Connection*>& waiting : waiting_) {
    if (waiting.empty()) continue;
    // With nobody lingering, the oldest connection still sending its body goes before an idle one.
    waiting.front()->evict();
    return true;
  }
  return false;
}

ServerCore::WaitPlace ServerCore::wait_on_client(Connection& connection, ClientWait wait) {
  std::list<Connection*>& list = waiting_[static_cast<std::size_t>(wait)];
  // List iterators survive other entries coming and going, so the place stays usable until erased.
  return list.insert(list.end(), &connection);
}

void ServerCore::leave_wait(ClientWait wait, WaitPlace place) {
  waiting_[static_cast<std::size_t>(wait)].erase(place);
}

void ServerCore::bound_lingering(std::size_t most) {
  std::list<Connection*>& lingering = waiting_[static_cast<std::size_t>(ClientWait::Lingering)];
  if (lingering.size() > most) lingering.front()->evict();
}

ServerCore::SnapshotWaitPlace ServerCore::wait_for_snapshot(asio::steady_timer& timer) {
  return snapshot_waiters_.insert(snapshot_waiters_.end(), &timer);
}

void ServerCore::leave_snapshot_wait(SnapshotWaitPlace place) {
  snapshot_waiters_.erase(place);
}

void ServerCore::wake_snapshot_waiters() {
  for (asio::steady_timer* timer : snapshot_waiters_) timer->cancel();
}

ServerCore::StreamPlace ServerCore::join_streams(LiveStream& stream) {
  return live_streams_.insert(live_streams_.end(), &stream);
}

void ServerCore::leave_streams(StreamPlace place) {
  live_streams_.erase(place);
}

void ServerCore::send_to_each_stream(const std::function<void(LiveStream&)>& send) {
  for (LiveStream* live : live_streams_) send(*live);
}

}  // namespace tvremote::server
