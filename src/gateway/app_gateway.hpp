#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/expected.hpp"
#include "platform/overlay_actions.hpp"

namespace tvremote {

// Failed: the click's listeners ran and one of them failed (its setting may not be saved).
// Covered: something lies over the object, so the tap lands there instead and nothing runs.
enum class ClickOutcome { Clicked, Failed, UnknownObject, NotVisible, NotClickable, Covered };

struct ClickReply {
  ClickOutcome outcome = ClickOutcome::Clicked;
  std::uint64_t version = 0;  // after the click was handled
  std::string failure;        // Failed: why
  std::string covered_by;     // Covered: the panel's name or the overlay's id
};

// BadCode: a code that does not parse, or that no transmitter takes in one transmission.
enum class SendOutcome { Done, UnknownKey, BadCode };

// A code sent instead of a catalogue key, as a person has it at hand.
enum class CodeForm {
  Pronto,  // a Pronto hex text
  Pulses,  // a pulse text as ir-ctl --receive or mode2 print it, holding one signal
};

struct SentCode {
  CodeForm form = CodeForm::Pronto;
  std::string text;

  bool operator==(const SentCode&) const = default;
};

struct SendRequest {
  std::string key;
  int model = 0;                                // 1 or 2; 0: the stored model
  std::optional<SentCode> code = std::nullopt;  // instead of the key
  std::string learned = {};                     // instead of the key: a learned key's name
};

struct SendReply {
  SendOutcome outcome = SendOutcome::Done;
  bool sent = false;   // the emitter took the whole signal
  std::string reason;  // UnknownKey, BadCode: why
  std::uint64_t version = 0;
};

struct UseModelReply {
  bool stored = false;
  std::string failure;  // not stored: why
  std::uint64_t version = 0;
};

// A learning starts with a name; the state alone is asked for with none.
struct LearnRequest {
  std::optional<std::string> name;
};

// BadName: a name that no button can carry. NoReceiver: the app hears no IR.
enum class LearnOutcome { Done, BadName, NoReceiver };

struct LearnReply {
  LearnOutcome outcome = LearnOutcome::Done;
  std::string failure;    // BadName, NoReceiver: why
  bool receiver = false;  // whether the app hears IR, and so can learn
  std::string learning;   // the name whose presses the app waits for; empty: none
  std::size_t presses_heard = 0;
  std::size_t presses_needed = 0;
  std::string last;               // what the latest press or learning came to, for a person
  std::vector<std::string> keys;  // the learned keys, in the file's order
  std::uint64_t version = 0;
};

// What the remote is set to, for a door that reports it (the MQTT state).
struct RemoteState {
  int model = 1;        // the stored model, 1 or 2
  int remote = 1;       // the remote number confirmed on the testing screen
  std::string emitter;  // where signals go ("none" without an emitter)
  bool can_send = false;
  std::uint64_t version = 0;

  bool operator==(const RemoteState&) const = default;
};

struct OverlayReply {
  OverlayOutcome outcome = OverlayOutcome::Done;
  std::uint64_t version = 0;  // after the action was handled
  std::string covered_by;     // Covered: the id of the overlay over it
};

struct LogLineView {
  std::uint64_t seq = 0;
  std::string level;  // "info" or "error"
  std::string text;
};

// One action on its way to the app's loop and back. The loop takes the call before doing the
// work; the caller abandons it when it stops waiting. Only one of the two succeeds, so an action
// is never done after its caller was told that it failed. Any thread.
class AppCallBase {
 public:
  virtual ~AppCallBase() = default;

  // The loop, before doing the work: false when the caller has given up; nothing may be done.
  bool take() { return claim(State::Taken); }
  // The caller: true when the work will now never be done; false when the loop has taken it
  // already, and the answer is on its way.
  bool abandon() { return claim(State::Abandoned); }
  // Answers with an error (the app has ended), unless an answer was given before.
  virtual void fail(std::string why) = 0;

 private:
  enum class State { Waiting, Taken, Abandoned };
  bool claim(State to) {
    State expected = State::Waiting;
    return state_.compare_exchange_strong(expected, to);
  }
  std::atomic<State> state_{State::Waiting};
};

template <class T>
class AppCall final : public AppCallBase {
 public:
  using Deliver = std::function<void(Expected<T>)>;
  explicit AppCall(Deliver deliver) : deliver_(std::move(deliver)) {}

  // The first answer goes to `deliver`, on the answering thread; later ones are dropped.
  void answer(Expected<T> value) {
    if (!answered_.exchange(true)) deliver_(std::move(value));
  }
  void fail(std::string why) override { answer(Error{std::move(why)}); }

 private:
  Deliver deliver_;
  std::atomic<bool> answered_{false};
};

template <class T>
using AppCallPtr = std::shared_ptr<AppCall<T>>;

// The web server's only way to the running app. The server never waits on the app: snapshots
// come published, and an action is handed over with the call that carries its answer back.
// Whatever touches app state runs on the app's main thread.
class AppGateway {
 public:
  virtual ~AppGateway() = default;

  // How long the server waits for an action's answer before it gives up with 503.
  virtual std::chrono::milliseconds answer_timeout() const = 0;

  // Each answers through `call` (an Error when the app has ended) unless the call was abandoned
  // before the loop took it; the version is one that has been published already.
  // The answer comes once the click's listeners have run.
  virtual void click(const std::string& object_name, AppCallPtr<ClickReply> call) = 0;
  // Once the screens have seen the key, or every component was told of the pause.
  virtual void press_back(AppCallPtr<std::uint64_t> call) = 0;
  virtual void set_paused(bool paused, AppCallPtr<std::uint64_t> call) = 0;
  // Closes or clicks an overlay of the snapshot by its id; the answer comes once its owner has
  // handled it.
  virtual void act_on_overlay(const std::string& id, OverlayAction action,
                              AppCallPtr<OverlayReply> call) = 0;

  // One catalogue key (or a code, or a learned key) sent as a key press of the main screen
  // would send it, from any scene: a refused key or code changes nothing.
  virtual void send_key(const SendRequest& request, AppCallPtr<SendReply> call) = 0;
  // Stores `model` (1 or 2) as the remote's model, as the model screen's buttons store it.
  virtual void use_model(int model, AppCallPtr<UseModelReply> call) = 0;
  // Starts learning a key from the next presses the IR receiver hears (replacing a learning
  // under way), or only tells where learning stands. A gateway of an app that learns nothing
  // says so.
  virtual void learn(const LearnRequest& request, AppCallPtr<LearnReply> call) {
    (void)request;
    const AppCallPtr<LearnReply> answered = std::move(call);
    answered->answer(LearnReply{
        LearnOutcome::NoReceiver, "this app learns no keys", false, {}, 0, 0, {}, {}, 0});
  }
  // The stored model and remote number, and the emitter, as the main thread sees them now.
  virtual void remote_state(AppCallPtr<RemoteState> call) = 0;

  // Log lines with a sequence number above `since`, oldest first. Any thread; never waits for
  // the main thread.
  virtual std::vector<LogLineView> log_since(std::uint64_t since) = 0;
};

}  // namespace tvremote
