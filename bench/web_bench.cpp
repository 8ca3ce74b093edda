// The served app as its users meet it: the real program (its SQLite store in a fresh data
// directory, a capture file as its emitter) with 1, 10, 48 and 200 pages open on the remote's main
// screen. Each page does what the page's script does: one event stream, and its actions on one
// kept-alive connection. One page taps VOL + again and again; every page waits for the event
// (a change, or the whole state) that shows the tap's vibration.
//
// Reported per tap: the server's CPU time, context switches and system calls, the delay until the
// last page has seen it (p50, p99), the tapping page's own answer (p99) and the bytes of each
// page's stream; then, with every page open and nobody tapping, the server's wake-ups per second
// and page, and its resident memory after the whole path. At 1, 48 and 200 pages the same runs with
// the engine locked to 60 frame slots a second (the second argument), for the comparison; at 1
// page also with the simulated ad loads answered at once (the third), whose later answers are
// the only other wake-ups a tap sets off.
// scripts/bench holds each figure's goal.
//
// Also: the time from starting the program to its first answer, and one open page's idle cost
// over a minute.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "process_counters.hpp"
#include "served_program.hpp"
#include "support/raw_http.hpp"
#include "syscall_counter.hpp"

namespace tvremote {
namespace {

using Clock = std::chrono::steady_clock;
using testing_support::RawConnection;
using testing_support::status_of;
using namespace std::chrono_literals;

constexpr auto kGiveUp = 20s;
constexpr int kTaps = 200;
// Between taps, as a quick thumb does: 30 ms and up to one frame slot more, drawn anew for each
// tap so that taps fall anywhere in a frame-locked engine's slots instead of in step with them.
// The loop's frames after a tap die down meanwhile.
constexpr int kLeastBetweenTapsMs = 30;
constexpr int kMostBetweenTapsMs = 47;
// Two keep-alive comments of every stream fall in it.
constexpr auto kIdleWindow = 21s;

double resident_mib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// The last "vibrations" count in `text`, up to `end`; -1 when there is none.
long vibrations_in(const std::string& text, std::size_t end) {
  constexpr std::string_view kKey = "\"vibrations\":";
  const std::size_t at = text.rfind(kKey, end);
  if (at == std::string::npos) return -1;
  long count = -1;
  std::from_chars(text.data() + at + kKey.size(), text.data() + end, count);
  return count;
}

// The count of the last whole state event in `events`; -1 when none is whole yet.
long last_vibrations(const std::string& events) {
  const std::size_t end = events.rfind("\n\n");
  return end == std::string::npos ? -1 : vibrations_in(events, end);
}

// A request as the page's script makes it, with the token's header and, for a POST, the origin.
std::string request_head(const ServedProgram& app, const std::string& method,
                         const std::string& path, std::size_t length) {
  std::string text = method + " " + path +
                     " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(app.port()) +
                     "\r\nAuthorization: Bearer " + app.token() + "\r\n";
  if (method == "POST") {
    text +=
        "Content-Type: application/json\r\nOrigin: http://127.0.0.1:" + std::to_string(app.port()) +
        "\r\nContent-Length: " + std::to_string(length) + "\r\n";
  }
  return text + "\r\n";
}

// One open page: it loads, then follows its event stream on a thread of its own.
class Page {
 public:
  Page(const ServedProgram& app) : app_(app), actions_(app.port()), events_(app.port()) {
    for (const char* file : {"/", "/app.js", "/app.css"}) {
      if (status_of(ask("GET", file)) != 200) throw std::runtime_error("the page did not load");
    }
    ask("GET", "/api/state");
    if (!events_.send(request_head(app_, "GET", "/api/events", 0)))
      throw std::runtime_error("no event stream");
    reader_ = std::thread([this] { follow(); });
  }
  ~Page() {
    events_.shut_down();
    reader_.join();
  }
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  std::string ask(const std::string& method, const std::string& path,
                  const std::string& body = {}) {
    if (!actions_.send(request_head(app_, method, path, body.size()) + body)) {
      throw std::runtime_error("the server closed a kept-alive connection");
    }
    return actions_.receive_response(kGiveUp);
  }

  // Every byte of the event stream so far, event headers included.
  std::size_t received() const { return received_; }

  // When this page saw a state event with at least `vibrations`; false if it never did.
  bool seen(long vibrations, Clock::time_point& at) {
    std::unique_lock lock(mutex_);
    const bool got = changed_.wait_for(lock, kGiveUp, [&] { return vibrations_ >= vibrations; });
    at = seen_at_;
    return got;
  }

 private:
  void follow() {
    std::string events;
    while (const std::optional<std::string> got = events_.receive_some(1h)) {
      received_ += got->size();
      events += *got;
      const long vibrations = last_vibrations(events);
      if (vibrations < 0) continue;
      const auto now = Clock::now();
      events.erase(0, events.rfind("\n\n") + 2);
      std::lock_guard lock(mutex_);
      if (vibrations > vibrations_) {
        vibrations_ = vibrations;
        seen_at_ = now;
        changed_.notify_all();
      }
    }
  }

  const ServedProgram& app_;
  RawConnection actions_;
  RawConnection events_;
  std::mutex mutex_;
  std::condition_variable changed_;
  long vibrations_ = -1;
  std::atomic<std::size_t> received_{0};
  Clock::time_point seen_at_;
  std::thread reader_;
};

std::string scene_of(const std::string& state) {
  const std::size_t at = state.find("\"scene\":\"");
  if (at == std::string::npos) return {};
  const std::size_t start = at + 9;
  return state.substr(start, state.find('"', start) - start);
}

void wait_for_scene(Page& page, const std::string& scene) {
  const auto give_up = Clock::now() + kGiveUp;
  while (scene_of(page.ask("GET", "/api/state")) != scene) {
    if (Clock::now() > give_up) throw std::runtime_error("never reached the " + scene + " screen");
    std::this_thread::sleep_for(10ms);
  }
}

bool shows(const std::string& state, const std::string& name) {
  const std::size_t at = state.find("{\"name\":\"" + name + "\"");
  return at != std::string::npos && state.find("\"visible\":true", at) < state.find('}', at);
}

void wait_until_shown(Page& page, const std::string& name) {
  const auto give_up = Clock::now() + kGiveUp;
  while (!shows(page.ask("GET", "/api/state"), name)) {
    if (Clock::now() > give_up) throw std::runtime_error(name + " never showed");
    std::this_thread::sleep_for(10ms);
  }
}

void click(Page& page, const std::string& name) {
  const std::string answer = page.ask("POST", "/api/click", "{\"object\":\"" + name + "\"}");
  if (status_of(answer) != 200) throw std::runtime_error("click on " + name + ": " + answer);
}

// A new user's path to the remote: the testing screen's power key works, model 1.
void walk_to_main(Page& page) {
  wait_for_scene(page, "test");
  click(page, "testIrPowerBtn");
  wait_until_shown(page, "yesBtn");
  click(page, "yesBtn");
  wait_for_scene(page, "model");
  click(page, "modelButton1");
  wait_for_scene(page, "main");
  wait_until_shown(page, "closeUnlockPopUpBtn");
  click(page, "closeUnlockPopUpBtn");
}

double percentile(std::vector<double> samples, double fraction) {
  std::sort(samples.begin(), samples.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1));
  return samples[index];
}

// How taps follow each other: as a thumb taps, or each as soon as every page saw the one before,
// which keeps the server's code and data in the processor's caches.
enum class Pace { Thumb, BackToBack };

// Taps VOL + on the first of `pages` again and again, each time until every page has seen the
// tap, and reports the per-tap figures. False when a page never saw a tap.
bool tap_and_report(benchmark::State& state, const ServedProgram& app,
                    const std::vector<std::unique_ptr<Page>>& pages, Pace pace = Pace::Thumb) {
  Page& tapping = *pages.front();
  const std::string now_shown = tapping.ask("GET", "/api/state");
  long vibrations = vibrations_in(now_shown, now_shown.size());
  std::vector<double> delays_ms;
  std::vector<double> answers_ms;
  std::size_t received_before = 0;
  std::mt19937 thumb(1);
  std::uniform_int_distribution<int> between_taps(kLeastBetweenTapsMs, kMostBetweenTapsMs);
  ProcessCounters before{};
  std::optional<SyscallCounter> syscalls;
  for (auto _ : state) {
    before = counters_of(app.pid());
    syscalls.emplace(app.pid());
    for (const auto& page : pages) received_before += page->received();
    for (int tap = 0; tap < kTaps; ++tap) {
      ++vibrations;
      const auto sent = Clock::now();
      click(tapping, "volume_up");
      answers_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
      Clock::time_point last = sent;
      for (const auto& page : pages) {
        Clock::time_point at;
        if (!page->seen(vibrations, at)) {
          state.SkipWithError("a page never saw the tap");
          return false;
        }
        last = std::max(last, at);
      }
      delays_ms.push_back(std::chrono::duration<double, std::milli>(last - sent).count());
      if (pace == Pace::Thumb) {
        std::this_thread::sleep_for(std::chrono::milliseconds(between_taps(thumb)));
      }
    }
  }
  const ProcessCounters after = counters_of(app.pid());
  if (const std::optional<std::uint64_t> calls = syscalls ? syscalls->count() : std::nullopt) {
    state.counters["syscalls_per_tap"] = static_cast<double>(*calls) / kTaps;
  }
  std::size_t received_after = 0;
  for (const auto& page : pages) received_after += page->received();
  state.counters["cpu_ms_per_tap"] = (after.cpu_ms - before.cpu_ms) / kTaps;
  state.counters["main_thread_cpu_ms_per_tap"] =
      (after.main_thread_cpu_ms - before.main_thread_cpu_ms) / kTaps;
  state.counters["switches_per_tap"] =
      static_cast<double>(after.context_switches - before.context_switches) / kTaps;
  state.counters["last_page_p50_ms"] = percentile(delays_ms, 0.50);
  state.counters["last_page_p99_ms"] = percentile(delays_ms, 0.99);
  state.counters["tapping_answer_p99_ms"] = percentile(answers_ms, 0.99);
  state.counters["stream_bytes_per_page_per_tap"] =
      static_cast<double>(received_after - received_before) / static_cast<double>(pages.size()) /
      kTaps;
  return true;
}

std::vector<std::unique_ptr<Page>> open_pages(const ServedProgram& app, std::size_t count,
                                              const std::function<void(Page&)>& first_visit) {
  std::vector<std::unique_ptr<Page>> pages;
  pages.push_back(std::make_unique<Page>(app));
  first_visit(*pages.front());
  while (pages.size() < count) pages.push_back(std::make_unique<Page>(app));
  return pages;
}

void BM_ServedAppWithOpenPages(benchmark::State& state) {
  const auto page_count = static_cast<std::size_t>(state.range(0));
  ServedProgram app(
      state.range(1) != 0 ? std::vector<std::string>{"--frame-locked"} : std::vector<std::string>{},
      Server::App, state.range(2) != 0 ? AdLoads::AtOnce : AdLoads::Simulated);
  const std::vector<std::unique_ptr<Page>> pages = open_pages(app, page_count, walk_to_main);
  if (!tap_and_report(state, app, pages)) return;
  std::this_thread::sleep_for(1s);
  const ProcessCounters idle_start = counters_of(app.pid());
  std::this_thread::sleep_for(kIdleWindow);
  const ProcessCounters idle_end = counters_of(app.pid());
  const double idle_seconds = std::chrono::duration<double>(kIdleWindow).count();
  state.counters["idle_wakeups_per_s_per_page"] =
      static_cast<double>(idle_end.context_switches - idle_start.context_switches) / idle_seconds /
      static_cast<double>(page_count);
  state.counters["resident_MiB"] = resident_mib(app.pid());
}
BENCHMARK(BM_ServedAppWithOpenPages)
    ->ArgNames({"pages", "frame_locked", "ads_at_once"})
    ->Args({1, 0, 0})
    ->Args({1, 0, 1})
    ->Args({1, 1, 0})
    ->Args({10, 0, 0})
    ->Args({48, 0, 0})
    ->Args({48, 1, 0})
    ->Args({200, 0, 0})
    ->Args({200, 1, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The same taps on the yardstick (bench/baseline_server.c), which asks of the kernel only what
// a tap must: what the app costs beyond it is the app's own.
void BM_BaselineServerWithOpenPages(benchmark::State& state) {
  ServedProgram baseline({}, Server::Baseline);
  tap_and_report(state, baseline,
                 open_pages(baseline, static_cast<std::size_t>(state.range(0)), [](Page&) {}));
}
BENCHMARK(BM_BaselineServerWithOpenPages)
    ->ArgName("pages")
    ->Arg(1)
    ->Arg(48)
    ->Arg(200)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// One page tapped back to back, the app with the simulated ad loads answered at once (their
// later answers would come between taps) and the yardstick: what each costs with its code and
// data in the caches. Against the thumb's pace, what is left is what bringing them back costs.
void BM_ServedAppTappedBackToBack(benchmark::State& state) {
  const bool yardstick = state.range(0) != 0;
  ServedProgram app({}, yardstick ? Server::Baseline : Server::App, AdLoads::AtOnce);
  tap_and_report(state, app, open_pages(app, 1, yardstick ? [](Page&) {} : walk_to_main),
                 Pace::BackToBack);
}
BENCHMARK(BM_ServedAppTappedBackToBack)
    ->ArgName("yardstick")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// From starting the program to its first answer: the page itself, whose first visit also
// launches the app. Beside it the yardstick's start, a process that only opens its capture file
// and a socket: what the machine gives any server before it can answer.
void start_to_first_answer(benchmark::State& state, Server server) {
  std::vector<double> start_ms;
  for (auto _ : state) {
    const auto started = Clock::now();
    ServedProgram program({}, server);
    RawConnection connection(program.port());
    if (!connection.send(request_head(program, "GET", "/", 0)) ||
        status_of(connection.receive_response(kGiveUp)) != 200) {
      state.SkipWithError("the page did not load");
      return;
    }
    start_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
  }
  state.counters["start_p50_ms"] = percentile(start_ms, 0.50);
  state.counters["start_max_ms"] = percentile(start_ms, 1.0);
}

void BM_ServedAppStartToFirstAnswer(benchmark::State& state) {
  start_to_first_answer(state, Server::App);
}
BENCHMARK(BM_ServedAppStartToFirstAnswer)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_BaselineServerStartToFirstAnswer(benchmark::State& state) {
  start_to_first_answer(state, Server::Baseline);
}
BENCHMARK(BM_BaselineServerStartToFirstAnswer)->Iterations(20)->Unit(benchmark::kMillisecond);

// A minute with one page open on the main screen and nobody tapping: the share of a core the
// program uses, and how often its threads wake.
void BM_ServedAppIdleWithOnePage(benchmark::State& state) {
  constexpr auto kMinute = 60s;
  ServedProgram app;
  Page page(app);
  walk_to_main(page);
  std::this_thread::sleep_for(1s);
  ProcessCounters start{};
  ProcessCounters end{};
  for (auto _ : state) {
    start = counters_of(app.pid());
    std::this_thread::sleep_for(kMinute);
    end = counters_of(app.pid());
  }
  const double seconds = std::chrono::duration<double>(kMinute).count();
  state.counters["idle_cpu_percent"] = (end.cpu_ms - start.cpu_ms) / (seconds * 1000.0) * 100.0;
  state.counters["idle_wakeups_per_s"] =
      static_cast<double>(end.context_switches - start.context_switches) / seconds;
}
BENCHMARK(BM_ServedAppIdleWithOnePage)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tvremote
