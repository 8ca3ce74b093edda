// A page's client among hostile ones, on the real program: does it still get its answers?
//
// Flood: 3,000 connections a second without the token, each sending GET /api/state and then
// holding its end open for a second, as a client that ignores the refusal does. Trickle: 256
// open event streams plus 600 connections that announce a 60,000-byte body and send one byte
// a second, reconnecting whenever the server closes them. Meanwhile a normal client makes 60
// requests with the token, each on a new connection, 100 ms apart. Goal in both: 60 of 60
// answered within 2 s (none unanswered). Reported too: the slowest answer, and the flood rate
// reached.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "served_program.hpp"
#include "support/raw_http.hpp"

namespace tvremote {
namespace {

using Clock = std::chrono::steady_clock;
using testing_support::RawConnection;
using testing_support::status_of;
using namespace std::chrono_literals;

constexpr int kNormalRequests = 60;
constexpr auto kAnswerGoal = 2s;
constexpr int kFloodPerSecond = 3000;
constexpr int kFloodThreads = 3;
constexpr auto kFloodHold = 1s;
constexpr int kStreams = 256;
constexpr int kTricklers = 600;

// The flood and the tricklers need thousands of descriptors.
void raise_descriptor_limit() {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

std::string host_line(const ServedProgram& app) {
  return "Host: 127.0.0.1:" + std::to_string(app.port()) + "\r\n";
}

std::string with_token(const ServedProgram& app, const std::string& method, const std::string& path,
                       const std::string& more = {}) {
  return method + " " + path + " HTTP/1.1\r\n" + host_line(app) + "Authorization: Bearer " +
         app.token() + "\r\n" + more + "\r\n";
}

// A plain socket, for the flood: RawConnection's bounded waits are not needed to only send.
int connect_and_send(std::uint16_t port, const std::string& bytes) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Clients without the token at a steady rate, each held open for kFloodHold.
class Flood {
 public:
  explicit Flood(const ServedProgram& app)
      : request_("GET /api/state HTTP/1.1\r\n" + host_line(app) + "\r\n") {
    for (int i = 0; i < kFloodThreads; ++i) {
      threads_.emplace_back([this, port = app.port()] { run(port); });
    }
  }
  ~Flood() {
    stop_ = true;
    for (std::thread& thread : threads_) thread.join();
  }
  Flood(const Flood&) = delete;
  Flood& operator=(const Flood&) = delete;

  double rate(Clock::duration over) const {
    return static_cast<double>(opened_) / std::chrono::duration<double>(over).count();
  }

 private:
  void run(std::uint16_t port) {
    std::deque<std::pair<Clock::time_point, int>> held;
    const auto step = std::chrono::microseconds(1'000'000 * kFloodThreads / kFloodPerSecond);
    for (auto next = Clock::now(); !stop_; next += step) {
      std::this_thread::sleep_until(next);
      const int fd = connect_and_send(port, request_);
      const auto now = Clock::now();
      if (fd >= 0) {
        ++opened_;
        held.emplace_back(now, fd);
      }
      while (!held.empty() && now - held.front().first > kFloodHold) {
        close(held.front().second);
        held.pop_front();
      }
    }
    for (const auto& [opened, fd] : held) close(fd);
  }

  std::string request_;
  std::atomic<bool> stop_{false};
  std::atomic<long> opened_{0};
  std::vector<std::thread> threads_;
};

// Open event streams and body tricklers that come back whenever they are closed.
class Trickle {
 public:
  explicit Trickle(const ServedProgram& app) : app_(app) {
    for (int i = 0; i < kStreams; ++i) {
      streams_.push_back(std::make_unique<RawConnection>(app.port()));
      streams_.back()->send(with_token(app, "GET", "/api/events"));
      streams_.back()->receive(2s, "\n\n");
    }
    thread_ = std::thread([this] { run(); });
  }
  ~Trickle() {
    stop_ = true;
    thread_.join();
  }
  Trickle(const Trickle&) = delete;
  Trickle& operator=(const Trickle&) = delete;

 private:
  std::unique_ptr<RawConnection> open_trickler() const {
    auto connection = std::make_unique<RawConnection>(app_.port());
    connection->send(with_token(app_, "POST", "/api/click",
                                "Origin: http://127.0.0.1:" + std::to_string(app_.port()) +
                                    "\r\nContent-Length: 60000\r\n"));
    return connection;
  }

  void run() {
    std::vector<std::unique_ptr<RawConnection>> tricklers;
    for (int i = 0; i < kTricklers && !stop_; ++i) tricklers.push_back(open_trickler());
    for (auto next = Clock::now(); !stop_; next += 1s) {
      while (!stop_ && Clock::now() < next) std::this_thread::sleep_for(20ms);
      for (auto& trickler : tricklers) {
        if (stop_) break;
        if (!trickler->send("x")) trickler = open_trickler();
      }
    }
  }

  const ServedProgram& app_;
  std::vector<std::unique_ptr<RawConnection>> streams_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct NormalClient {
  int answered_in_time = 0;
  double slowest_ms = 0;
};

NormalClient normal_client(const ServedProgram& app) {
  NormalClient result;
  const std::string request = with_token(app, "GET", "/api/state");
  auto next = Clock::now();
  for (int i = 0; i < kNormalRequests; ++i, next += 100ms) {
    std::this_thread::sleep_until(next);
    const auto began = Clock::now();
    RawConnection connection(app.port());
    const bool sent = connection.connected() && connection.send(request);
    const int status = sent ? status_of(connection.receive_response(kAnswerGoal)) : 0;
    const auto took = Clock::now() - began;
    if (status == 200 && took <= kAnswerGoal) ++result.answered_in_time;
    result.slowest_ms =
        std::max(result.slowest_ms, std::chrono::duration<double, std::milli>(took).count());
  }
  return result;
}

void report(benchmark::State& state, const NormalClient& client) {
  state.counters["unanswered_in_2s"] = kNormalRequests - client.answered_in_time;
  state.counters["slowest_ms"] = client.slowest_ms;
}

void BM_NormalClientUnderTokenlessFlood(benchmark::State& state) {
  raise_descriptor_limit();
  for (auto _ : state) {
    ServedProgram app;
    Flood flood(app);
    const auto began = Clock::now();
    std::this_thread::sleep_for(2s);  // the lingering refusals pile up first
    const NormalClient client = normal_client(app);
    state.counters["flood_per_s"] = flood.rate(Clock::now() - began);
    report(state, client);
  }
}
BENCHMARK(BM_NormalClientUnderTokenlessFlood)->Iterations(1)->Unit(benchmark::kSecond);

void BM_NormalClientAmongStreamsAndTricklers(benchmark::State& state) {
  raise_descriptor_limit();
  for (auto _ : state) {
    ServedProgram app;
    Trickle trickle(app);
    std::this_thread::sleep_for(3s);  // every trickler is connected and sending
    report(state, normal_client(app));
  }
}
BENCHMARK(BM_NormalClientAmongStreamsAndTricklers)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tvremote
