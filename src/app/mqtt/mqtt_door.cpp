/*
 * Lets an MQTT broker drive the app: commands come in on the link's thread, which only queues them
 * or raises a flag under the mutex and wakes the door's own thread. That thread takes them one at
 * a time, asks the app through its gateway, waits for the answer and publishes the outcome.
 * Between commands it repeats a held key, republishes the state when it changed, passes on signals
 * the receiver heard and logs dropped commands. The link must exist before the thread starts, and
 * the thread must end before the link is stopped.
 */
#include "app/mqtt/mqtt_door.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <numeric>
#include <thread>
#include <utility>

#include "app/lirc/lircd_protocol.hpp"
#include "app/mqtt/mqtt_discovery.hpp"
#include "app/mqtt/mqtt_link.hpp"
#include "app/mqtt/mqtt_messages.hpp"
#include "ir/catalogue_entries.hpp"

namespace tvremote {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Commands waiting for their turn; a flood beyond it is dropped.
constexpr std::size_t kMaxWaiting = 64;
// Heard signals beyond this are dropped without a count or a log line.
constexpr std::size_t kMaxHeardWaiting = 16;
// A command older than this is not sent: a press that comes late does what nobody asked for
// any more (an hour-old "power" switches the TV off).
constexpr Clock::duration kStaleAfter = 3s;
// How often the state is read again, for changes made on the page.
constexpr Clock::duration kStatePoll = 2s;
// Least time between two log lines about drops, so that a flood of commands does not become a
// flood of log lines.
constexpr Clock::duration kDropLogEvery = 1s;
// The pace of a key whose signal the catalogue does not know.
constexpr std::chrono::microseconds kDefaultPace = 110ms;

// A command as it came in, not yet parsed; the arrival time lets the door's thread refuse it when
// its turn comes too late.
struct Waiting {
  MqttCommandKind kind = MqttCommandKind::Send;
  MqttMessage message;
  Clock::time_point arrived;
};

// A key held down: pressed again at its signal's pace.
struct HeldKey {
  // The first press has been sent before this exists, so presses_left counts only the repeats
  // still allowed.
  MqttCommand command;
  Clock::duration pace{};
  int presses_left = 0;
  Clock::time_point next_press;
};

// How long one press of `key` takes with the space after it: the pace of a held or repeated key.
Clock::duration press_pace(const SendRequest& key) {
  // The first entry that fits decides; model 0 fits either model. Timings of 9000, 4500 and 560 us
  // with a lead-out of 40000 us give a pace of 54060 us. The 64-bit start value makes the whole
  // sum 64-bit.
  for (const CatalogueEntry& entry : catalogue_entries()) {
    if (entry.key == key.key && (key.model == 0 || entry.model == key.model)) {
      return std::chrono::microseconds(
          std::accumulate(entry.sent.begin(), entry.sent.end(), std::uint64_t{entry.lead_out_us}));
    }
  }
  return kDefaultPace;
}

// Why a press was not sent, or none when it was.
std::optional<std::string> failure_of(const Expected<SendReply>& reply) {
  // A press can fail at three levels, checked from the outside in: the app gave no answer, it
  // refused the request, or it accepted it but the emitter did not send.
  if (!reply) return reply.error();
  if (reply->outcome != SendOutcome::Done) return reply->reason;
  if (!reply->sent) return "the emitter did not send it (the app shows why)";
  return std::nullopt;
}

}  // namespace

// Needs options.settings.broker to be set; MqttDoor::start() refuses options without one before
// this is reached.
MqttLinkSettings mqtt_link_settings(const MqttDoorOptions& options) {
  MqttLinkSettings link;
  link.broker = *options.settings.broker;
  link.ca_file = options.settings.ca_file;
  link.username = options.settings.username;
  link.password = options.password;
  link.client_id = "tvremote-" + options.node_id;
  // The will uses the topic on which connected() publishes "online", so a connection that breaks
  // turns the node to offline without the app's help.
  link.will_topic = MqttTopics(options.settings.base_topic, options.node_id).availability();
  link.will_payload = std::string(kOffline);
  return link;
}

// State is split by thread: the atomics are open to all, the queues and flags are guarded by
// mutex_, and held_, published_state_ and the poll and drop-log times belong to the door's thread
// without a lock.
class MqttDoor::Impl {
 public:
  Impl(AppGateway& app, Log& log, MqttDoorOptions options)
      : app_(app),
        log_(log),
        options_(std::move(options)),
        topics_(options_.settings.base_topic, options_.node_id) {}
  ~Impl() { stop(); }

  // The callbacks and run() use link_, so it is set before the thread starts, and connect() comes
  // last.
  Expected<bool> start() {
    const MqttLinkSettings link = mqtt_link_settings(options_);
    MqttLinkCallbacks callbacks;
    callbacks.on_connected = [this] { connected(); };
    callbacks.on_lost = [this](const std::string&) { lost(); };
    callbacks.on_message = [this](MqttMessage message) { take(std::move(message)); };
    callbacks.kept_bytes = kMaxCommandBytes + 1;
    Expected<std::unique_ptr<MqttLink>> made = MqttLink::make(link, std::move(callbacks), log_);
    if (!made) return Error{made.error()};
    link_ = std::move(made.value());
    worker_ = std::thread([this] { run(); });
    link_->connect();
    return true;
  }

  void stop() {
    {
      // The flag is set under the mutex so that a thread about to wait cannot miss it. A second
      // call returns at once, which lets the destructor call this again.
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
    }
    wake_.notify_all();
    // Waits for the command or press under way. The link is still there for its outcome, and is
    // stopped afterwards.
    if (worker_.joinable()) worker_.join();
    if (link_) link_->stop();
  }

  // With 16 signals waiting the new one is dropped and the older ones stay, so the caller is not
  // held up by a slow broker or app.
  void heard(IrSignal signal) {
    {
      std::lock_guard lock(mutex_);
      if (heard_.size() == kMaxHeardWaiting) return;
      heard_.push_back(std::move(signal));
    }
    wake_.notify_one();
  }

  // Takes no lock: the atomics are read one by one, so the figures may be a moment apart.
  MqttStatus status() const {
    return MqttStatus{link_state_.load(), broker_url(*options_.settings.broker), options_.node_id,
                      commands_.load(), dropped_.load()};
  }

 private:
  // The link's thread.
  void set_link_state(MqttLinkState state) {
    // The exchange tells whether the state really changed, so being set to the same state again
    // does not call on_link_change.
    if (link_state_.exchange(state) != state && options_.on_link_change) options_.on_link_change();
  }
  void connected();
  void lost();
  void take(MqttMessage message);

  // The door's thread.
  void run();
  void announce();
  void publish_state(bool always);
  void execute(const Waiting& waiting);
  std::optional<std::string> send(const MqttCommand& command);
  std::optional<std::string> start_hold(const MqttCommand& command);
  std::optional<std::string> use_model(const MqttCommand& command);
  void press_held();
  void publish_outcome(MqttCommandKind kind, const std::optional<MqttCommand>& command,
                       const std::optional<std::string>& error);
  void log_drops(Clock::time_point now);
  bool publish(const std::string& topic, const std::string& payload, bool retain);
  template <class T>
  Expected<T> ask(const std::function<void(AppCallPtr<T>)>& issue);

  AppGateway& app_;
  Log& log_;
  // Const, so both threads read the options and topics without a lock.
  const MqttDoorOptions options_;
  const MqttTopics topics_;
  std::unique_ptr<MqttLink> link_;

  std::atomic<MqttLinkState> link_state_{MqttLinkState::Connecting};
  std::atomic<std::uint64_t> commands_{0};
  std::atomic<std::uint64_t> dropped_{0};
  std::atomic<bool> first_connection_{true};

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Waiting> waiting_;
  std::deque<IrSignal> heard_;
  // These flags hold a request, not a count: several raised before the door's thread wakes are
  // handled as one.
  bool announce_ = false;
  bool link_lost_ = false;
  bool stopping_ = false;

  // The door's thread only.
  std::optional<HeldKey> held_;
  // The last state the link accepted for publishing; empty until then, which differs from any
  // state read.
  std::optional<RemoteState> published_state_;
  Clock::time_point next_state_poll_{};
  std::uint64_t dropped_logged_ = 0;
  Clock::time_point last_drop_log_{};

  std::thread worker_;
};

// Runs at each connection: the session is clean, so the broker keeps no subscriptions from the
// last one. "online" is retained and replaces the "offline" that the will may have left.
void MqttDoor::Impl::connected() {
  for (const std::string& topic :
       {topics_.send(), topics_.hold_start(), topics_.hold_stop(), topics_.model_set()}) {
    link_->subscribe(topic);
  }
  // Home Assistant says "online" here when it starts, and then wants the configs again.
  if (options_.settings.discovery) link_->subscribe(options_.settings.discovery_prefix + "/status");
  link_->publish(topics_.availability(), std::string(kOnline), true);
  set_link_state(MqttLinkState::Connected);
  {
    // The announcement is left to the door's thread, because reading the state waits for the app
    // and would hold up the link's thread.
    std::lock_guard lock(mutex_);
    announce_ = true;
  }
  wake_.notify_one();
  if (first_connection_.exchange(false) && options_.on_first_connection)
    options_.on_first_connection();
}

// held_ belongs to the door's thread, so this leaves a flag and run() lets the key go.
void MqttDoor::Impl::lost() {
  set_link_state(MqttLinkState::Away);
  {
    std::lock_guard lock(mutex_);
    link_lost_ = true;
  }
  wake_.notify_one();
}

// A topic that is no command is either Home Assistant's "online", which asks for the configs
// again, or is ignored.
void MqttDoor::Impl::take(MqttMessage message) {
  const std::optional<MqttCommandKind> kind = command_of_topic(topics_, message.topic);
  if (!kind) {
    if (message.topic == options_.settings.discovery_prefix + "/status" &&
        message.payload == kOnline) {
      std::lock_guard lock(mutex_);
      announce_ = true;
      wake_.notify_one();
    }
    return;
  }
  // Counted before the bound is checked, so dropped commands are in this figure too: 70 arriving
  // while none is taken make 70 commands, 64 waiting and 6 dropped.
  ++commands_;
  {
    std::lock_guard lock(mutex_);
    if (waiting_.size() == kMaxWaiting) {
      ++dropped_;
      return;
    }
    waiting_.push_back(Waiting{*kind, std::move(message), Clock::now()});
  }
  wake_.notify_one();
}

// Each round takes at most one command and one signal; while more wait, the wait's condition holds
// and the next round starts at once. The mutex is released before any work, so that take() and
// heard() can go on queueing during a slow press.
void MqttDoor::Impl::run() {
  while (true) {
    std::optional<Waiting> command;
    std::optional<IrSignal> signal;
    bool announce = false;
    bool link_lost = false;
    {
      std::unique_lock lock(mutex_);
      Clock::time_point until = Clock::now() + kStatePoll;
      // Counted only while connected: when the link is away no poll moves next_state_poll_ on, and
      // a time already past would make this loop spin.
      if (link_state_ == MqttLinkState::Connected) until = std::min(until, next_state_poll_);
      if (held_) until = std::min(until, held_->next_press);
      if (dropped_ != dropped_logged_) until = std::min(until, last_drop_log_ + kDropLogEvery);
      wake_.wait_until(lock, until, [this] {
        return stopping_ || announce_ || link_lost_ || !waiting_.empty() || !heard_.empty();
      });
      if (stopping_) break;
      announce = std::exchange(announce_, false);
      link_lost = std::exchange(link_lost_, false);
      if (!waiting_.empty()) {
        command = std::move(waiting_.front());
        waiting_.pop_front();
      }
      if (!heard_.empty()) {
        signal = std::move(heard_.front());
        heard_.pop_front();
      }
    }
    const Clock::time_point now = Clock::now();
    // Comes before the command, so a key held across a lost connection is let go before a new
    // command is judged against it.
    if (link_lost && held_) {
      // Its hold/stop cannot come through a broker that is away.
      log_.info("MQTT: the held " + held_->command.key.key + " is let go: the broker went away");
      held_.reset();
    }
    if (announce) this->announce();
    if (signal) publish(topics_.received(), received_json(*signal), false);
    if (command) execute(*command);
    // Comes after the command, so a hold/stop just executed prevents the next repeat. The clock is
    // read again because the command may have taken long.
    if (held_ && held_->next_press <= Clock::now()) press_held();
    // An announcement in this round has already moved the poll time on, so the state is not read
    // twice.
    if (link_state_ == MqttLinkState::Connected && next_state_poll_ <= now) publish_state(false);
    log_drops(now);
  }
  held_.reset();
}

// The configs go out before the state, so the entities are described before their values come. The
// state is sent even if unchanged.
void MqttDoor::Impl::announce() {
  if (options_.settings.discovery) {
    const DiscoveryDevice device{options_.node_id, TVREMOTE_VERSION, options_.page_url};
    for (const RetainedMessage& message :
         discovery_messages(topics_, options_.settings.discovery_prefix, device)) {
      publish(message.topic, message.payload, true);
    }
  }
  publish_state(true);
}

void MqttDoor::Impl::publish_state(bool always) {
  // Moved on before the app is asked, so that a failed read is tried again after 2 s and not in
  // every round.
  next_state_poll_ = Clock::now() + kStatePoll;
  const Expected<RemoteState> state = ask<RemoteState>(
      [this](AppCallPtr<RemoteState> call) { app_.remote_state(std::move(call)); });
  if (!state) return;
  RemoteState read = *state;
  read.version = 0;  // the page's version moves with every change; the state does not
  // The state is remembered only when the link took it; otherwise it still differs and the next
  // poll tries again.
  if ((always || published_state_ != read) &&
      publish(topics_.state(), state_json(read, TVREMOTE_VERSION), true))
    published_state_ = read;
}

// Whichever way it ends, a command gets one outcome message here. Those refused before parsing
// carry no command, only the kind known from the topic.
void MqttDoor::Impl::execute(const Waiting& waiting) {
  if (waiting.message.retained) {
    // A retained command would fire at every connection, long after it was meant.
    log_.error("MQTT: a retained message on " + waiting.message.topic +
               " is ignored; publish commands without retain");
    return publish_outcome(waiting.kind, std::nullopt,
                           "a retained command is never sent; publish it without retain");
  }
  // Time spent behind other commands counts. The text shows whole seconds, cut off: 4.9 s reads as
  // "4 s".
  const auto waited = Clock::now() - waiting.arrived;
  if (waited > kStaleAfter) {
    return publish_outcome(
        waiting.kind, std::nullopt,
        "not sent: it waited " +
            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(waited).count()) +
            " s, too late to be what was meant");
  }
  // The link keeps one byte past the bound of a longer payload, enough to refuse it.
  const Expected<MqttCommand> command = parse_mqtt_command(waiting.kind, waiting.message.payload);
  if (!command) return publish_outcome(waiting.kind, std::nullopt, command.error());
  std::optional<std::string> error;
  switch (command->kind) {
    // A send during a hold is refused, not queued, so its presses do not mix with the repeats.
    case MqttCommandKind::Send:
      error = held_ ? std::optional<std::string>("busy: a key is held; send hold/stop first")
                    : send(*command);
      break;
    case MqttCommandKind::HoldStart:
      error = held_ ? std::optional<std::string>("a key is held already; send hold/stop first")
                    : start_hold(*command);
      break;
    case MqttCommandKind::HoldStop:
      if (!held_) error = "no key is held";
      held_.reset();
      break;
    case MqttCommandKind::UseModel:
      error = use_model(*command);
      break;
  }
  publish_outcome(command->kind, *command, error);
}

// Presses the key count times with the pace between them: a count of 3 gives three presses and two
// waits. The first failure ends the rest and is the outcome.
std::optional<std::string> MqttDoor::Impl::send(const MqttCommand& command) {
  const Clock::duration pace = press_pace(command.key);
  for (int press = 0; press < command.count; ++press) {
    if (press > 0) {
      std::unique_lock lock(mutex_);
      // Wakes early only for stopping. A notification for a new message may be used up here, but
      // nothing is lost: run() checks the queues before it waits again.
      if (wake_.wait_for(lock, pace, [this] { return stopping_; })) return "the app is ending";
    }
    const Expected<SendReply> reply = ask<SendReply>([this, &command](AppCallPtr<SendReply> call) {
      app_.send_key(command.key, std::move(call));
    });
    if (std::optional<std::string> failure = failure_of(reply)) return failure;
  }
  return std::nullopt;
}

// The hold begins only if the first press was sent; a failure leaves held_ empty and is the
// outcome of hold/start.
std::optional<std::string> MqttDoor::Impl::start_hold(const MqttCommand& command) {
  const Expected<SendReply> reply = ask<SendReply>([this, &command](AppCallPtr<SendReply> call) {
    app_.send_key(command.key, std::move(call));
  });
  if (std::optional<std::string> failure = failure_of(reply)) return failure;
  const Clock::duration pace = press_pace(command.key);
  // A limit on the repeats ends the hold even if hold/stop does not come.
  held_ = HeldKey{command, pace, kLircdMaxRepeats, Clock::now() + pace};
  return std::nullopt;
}

// Needs a held key. `held` refers into held_, so the outcome and the log line are written before
// the reset.
void MqttDoor::Impl::press_held() {
  HeldKey& held = *held_;
  const Expected<SendReply> reply = ask<SendReply>([this, &held](AppCallPtr<SendReply> call) {
    app_.send_key(held.command.key, std::move(call));
  });
  if (std::optional<std::string> failure = failure_of(reply)) {
    // The hold/start was already answered as done, so this second outcome under the same kind
    // tells the client that the hold has ended.
    publish_outcome(MqttCommandKind::HoldStart, held.command, "the hold ended: " + *failure);
    held_.reset();
    return;
  }
  if (--held.presses_left == 0) {
    log_.info("MQTT: the held " + held.command.key.key + " is let go after " +
              std::to_string(kLircdMaxRepeats) + " repeats without hold/stop");
    held_.reset();
    return;
  }
  // Reckoned from the due time, so that the time an answer takes does not add up. With a pace of
  // 110 ms, a press due at 1000 and answered at 1040 is followed by one at 1110; answered at 1300,
  // the next is due at 1300, and the missed ones are not made up.
  held.next_press = std::max(Clock::now(), held.next_press + held.pace);
}

std::optional<std::string> MqttDoor::Impl::use_model(const MqttCommand& command) {
  const Expected<UseModelReply> reply =
      ask<UseModelReply>([this, &command](AppCallPtr<UseModelReply> call) {
        app_.use_model(command.model, std::move(call));
      });
  if (!reply) return reply.error();
  if (!reply->stored) return reply->failure;
  // Shows the new model at once, ahead of the outcome, instead of at the next poll.
  publish_state(false);
  return std::nullopt;
}

void MqttDoor::Impl::publish_outcome(MqttCommandKind kind,
                                     const std::optional<MqttCommand>& command,
                                     const std::optional<std::string>& error) {
  publish(topics_.outcome(), outcome_json(kind, command, error), false);
}

void MqttDoor::Impl::log_drops(Clock::time_point now) {
  // Read once, because the link's thread may raise it meanwhile. With 10 logged and 17 now, the
  // line says 7 dropped, 17 in all.
  const std::uint64_t dropped = dropped_;
  if (dropped == dropped_logged_ || now - last_drop_log_ < kDropLogEvery) return;
  log_.error("MQTT: " + std::to_string(dropped - dropped_logged_) +
             " commands dropped: more came than the app sends (" + std::to_string(dropped) +
             " in all)");
  dropped_logged_ = dropped;
  last_drop_log_ = now;
}

bool MqttDoor::Impl::publish(const std::string& topic, const std::string& payload, bool retain) {
  return link_->publish(topic, payload, retain);
}

// Makes the gateway's callback into a blocking call. It waits for the app's answer, so it must not
// be called with mutex_ held, or take() and heard() would block as well.
template <class T>
Expected<T> MqttDoor::Impl::ask(const std::function<void(AppCallPtr<T>)>& issue) {
  struct Slot {
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<Expected<T>> answer;
  };
  // Shared with the callback, which may still run after this function has given up and returned.
  const auto slot = std::make_shared<Slot>();
  const auto call = std::make_shared<AppCall<T>>([slot](Expected<T> answer) {
    std::lock_guard lock(slot->mutex);
    slot->answer = std::move(answer);
    slot->ready.notify_all();
  });
  issue(call);
  std::unique_lock lock(slot->mutex);
  if (slot->ready.wait_for(lock, app_.answer_timeout(),
                           [&slot] { return slot->answer.has_value(); }))
    return std::move(*slot->answer);
  // Once abandoned, the call is reported as failed. If that is refused, the app has begun on it,
  // and the wait goes on without a limit so that the real result is reported.
  if (call->abandon()) return Error{"the app did not answer in time"};
  // Taken by the app's loop already: its answer is on its way.
  slot->ready.wait(lock, [&slot] { return slot->answer.has_value(); });
  return std::move(*slot->answer);
}

Expected<std::unique_ptr<MqttDoor>> MqttDoor::start(AppGateway& app, Log& log,
                                                    MqttDoorOptions options) {
  // Checked first, because the link settings and the status both read the broker without a test.
  if (!options.settings.broker) return Error{"MQTT: no broker given"};
  auto impl = std::make_unique<Impl>(app, log, std::move(options));
  const Expected<bool> started = impl->start();
  if (!started) return Error{started.error()};
  return std::unique_ptr<MqttDoor>(new MqttDoor(std::move(impl)));
}

MqttDoor::MqttDoor(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MqttDoor::~MqttDoor() {
  stop();
}
void MqttDoor::stop() {
  impl_->stop();
}
void MqttDoor::heard(IrSignal signal) {
  impl_->heard(std::move(signal));
}
MqttStatus MqttDoor::status() const {
  return impl_->status();
}
std::string MqttDoor::status_json() const {
  return mqtt_status_json(impl_->status());
}

}  // namespace tvremote
