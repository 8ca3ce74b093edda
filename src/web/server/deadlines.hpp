#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <map>
#include <optional>

// The server's deadlines, kept with one timer. Internal to src/web/server.
namespace tvremote::server {

using SteadyClock = std::chrono::steady_clock;

// What is told once that its deadline passed, on the server's thread.
class Expiring {
 public:
  virtual void expire() = 0;

 protected:
  ~Expiring() = default;
};

class Deadline;

// Every deadline of the server, for one timer. The timer is moved only for a deadline that comes
// before the one it is set for; the deadlines of a busy server only move later (the next request
// of a kept-alive page, the next answer), so they cost no system call each: the timer comes at
// the old deadline, finds it gone, and is set for the next.
class Deadlines {
 public:
  explicit Deadlines(boost::asio::io_context& io) : io_(io) {}
  ~Deadlines() { stop(); }
  Deadlines(const Deadlines&) = delete;
  Deadlines& operator=(const Deadlines&) = delete;

  // The timer goes, while the I/O context is still there; what passes later is told nothing.
  void stop();

 private:
  friend class Deadline;
  using Waiting = std::multimap<SteadyClock::time_point, Deadline*>;

  Waiting::iterator add(SteadyClock::time_point at, Deadline& deadline);
  void remove(Waiting::iterator place) { waiting_.erase(place); }
  void set_timer(SteadyClock::time_point at);
  void tell_passed();

  boost::asio::io_context& io_;
  Waiting waiting_;
  std::optional<boost::asio::steady_timer> timer_;
  std::optional<SteadyClock::time_point> timer_at_;
  bool stopped_ = false;
};

// One deadline of `owner`, at most one at a time, gone with this.
class Deadline {
 public:
  Deadline(Deadlines& deadlines, Expiring& owner) : deadlines_(deadlines), owner_(owner) {}
  ~Deadline() { clear(); }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

  void set(SteadyClock::time_point at);
  void clear();

 private:
  friend class Deadlines;

  Deadlines& deadlines_;
  Expiring& owner_;
  std::optional<Deadlines::Waiting::iterator> place_;
};

}  // namespace tvremote::server
