/*
 * Learns a key as a client of the running app: one request starts the learning, then the state is
 * polled until the app no longer learns this name or the time is up. Progress texts are printed as
 * they change, and the last one decides the exit status.
 */
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/cli/commands.hpp"
#include "app/cli/send_handoff.hpp"
#include "app/data/data_dir.hpp"
#include "app/data/running_app.hpp"

namespace tvremote {
namespace {

constexpr int kLearned = 0;
constexpr int kNotLearned = 1;
constexpr std::chrono::milliseconds kPollEvery{200};

// A missing member or one of another type reads as an empty string, so callers need no checks of
// their own.
std::string text_member(const nlohmann::json& body, const char* name) {
  return body.is_object() && body.contains(name) && body[name].is_string()
             ? body[name].get<std::string>()
             : std::string();
}

}  // namespace

// Starts the learning in the running app, which hears the presses, and follows it to its end.
int learn_key(const LearnOptions& options) {
  const Expected<std::filesystem::path> dir = locate_data_dir(options.data_dir);
  // A data directory that cannot be located counts as no running app and gets the same message.
  const std::optional<RunningApp> running =
      dir ? find_running_app(*dir) : std::optional<RunningApp>();
  if (!running) {
    std::cerr << "tvremote: learning needs the app running on this data directory with "
                 "--ir-receive, which hears the presses\n";
    return kNotLearned;
  }
  const Expected<AppAnswer> started =
      ask_running_app(*running, "/api/learn", nlohmann::json{{"name", options.name}}.dump());
  if (!started) {
    std::cerr << "tvremote: " << started.error() << '\n';
    return kNotLearned;
  }
  if (started->status != 200) {
    std::cerr << "tvremote: " << started->error_text() << '\n';
    return started->status == 400 ? kBadInputStatus : kNotLearned;
  }
  std::string said = text_member(started->body, "last");
  std::cout << said << std::endl;
  // The steady clock keeps a change of the system time from shortening or stretching the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_s);
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kPollEvery);
    const Expected<AppAnswer> state = ask_running_app(*running, "/api/learn", std::nullopt);
    if (!state || state->status != 200) {
      std::cerr << "tvremote: " << (state ? state->error_text() : state.error()) << '\n';
      return kNotLearned;
    }
    const std::string last = text_member(state->body, "last");
    if (last != said) std::cout << last << std::endl;
    said = last;
    // Tested after the text is printed, so the outcome is shown first. For the name Power, success
    // needs a text that starts with learned "Power".
    if (text_member(state->body, "learning") != options.name) {
      return said.starts_with("learned \"" + options.name + "\"") ? kLearned : kNotLearned;
    }
  }
  std::cerr << "tvremote: no presses within " << options.timeout_s
            << " s; the app still waits for them\n";
  return kNotLearned;
}

}  // namespace tvremote
