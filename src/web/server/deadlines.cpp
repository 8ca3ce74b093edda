#include "web/server/deadlines.hpp"

#include <boost/system/error_code.hpp>

namespace tvremote::server {

void Deadlines::stop() {
  stopped_ = true;
  timer_.reset();
  timer_at_.reset();
}

Deadlines::Waiting::iterator Deadlines::add(SteadyClock::time_point at, Deadline& deadline) {
  const auto place = waiting_.emplace(at, &deadline);
  if (!timer_at_ || at < *timer_at_) set_timer(at);
  return place;
}

void Deadlines::set_timer(SteadyClock::time_point at) {
  if (stopped_) return;
  if (!timer_) timer_.emplace(io_);
  // Moving a waiting timer ends its wait, which then comes as "aborted" and is ignored.
  timer_->expires_at(at);
  timer_at_ = at;
  timer_->async_wait([this](const boost::system::error_code& error) {
    if (error) return;
    timer_at_.reset();
    tell_passed();
  });
}

void Deadlines::tell_passed() {
  const auto now = SteadyClock::now();
  // Each one told may set or clear deadlines, its own included: the first is looked up anew.
  while (!waiting_.empty() && waiting_.begin()->first <= now) {
    Deadline& passed = *waiting_.begin()->second;
    waiting_.erase(waiting_.begin());
    passed.place_.reset();
    passed.owner_.expire();
  }
  if (!waiting_.empty() && !timer_at_) set_timer(waiting_.begin()->first);
}

void Deadline::set(SteadyClock::time_point at) {
  clear();
  place_ = deadlines_.add(at, *this);
}

void Deadline::clear() {
  if (!place_) return;
  deadlines_.remove(*place_);
  place_.reset();
}

}  // namespace tvremote::server
