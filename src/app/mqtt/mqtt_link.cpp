/*
 * Keeps one broker connection up on a thread that connect() starts: run() opens the connection,
 * turns the library's loop until that fails, reports through lost(), waits and tries again. The
 * library calls the static functions from inside that loop, so the fields marked for the link's
 * thread need no lock. Callers on other threads meet it at the atomic count of unacknowledged
 * messages and at the stop flag, which the mutex guards. stop() raises the flag and joins, and the
 * thread itself takes leave of the broker in close().
 */
#include "app/mqtt/mqtt_link.hpp"

#include <mqtt_protocol.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "app/mqtt/mosquitto_library.hpp"
#include "app/mqtt/mqtt_client.hpp"

namespace tvremote {
namespace {

using namespace std::chrono_literals;

constexpr int kKeepAliveSeconds = 30;
constexpr std::chrono::milliseconds kFirstRetry = 500ms;
constexpr std::chrono::milliseconds kLongestRetry = 30s;
// How long one turn of the loop may wait for the socket; a publish from another thread wakes
// it at once.
constexpr int kLoopTimeoutMs = 1000;
// How long a closing link waits for what it still has to write.
constexpr std::chrono::milliseconds kFlushWait = 1s;
// Messages not yet acknowledged by the broker that the link keeps; more are dropped, so a
// broker away for a day does not grow the app's memory.
constexpr int kMaxUnacknowledged = 1000;

}  // namespace

class MqttLink::Impl {
 public:
  // Takes over `client`, which the destructor destroys. The library's callbacks are set here,
  // before connect() can start the thread, so no answer arrives without a handler.
  Impl(MqttLinkSettings settings, MqttLinkCallbacks callbacks, Log& log, mosquitto* client)
      : settings_(std::move(settings)),
        callbacks_(std::move(callbacks)),
        log_(log),
        client_(client) {
    mosquitto_.user_data_set(client_, this);
    mosquitto_.connect_v5_callback_set(client_, &Impl::connected);
    mosquitto_.message_v5_callback_set(client_, &Impl::message);
    mosquitto_.publish_v5_callback_set(client_, &Impl::acknowledged);
  }
  ~Impl() {
    // The thread must have ended before the client is destroyed, since run() uses it until its
    // last turn.
    stop();
    mosquitto_.destroy(client_);
  }

  void connect() {
    thread_ = std::thread([this] { run(); });
  }

  // Not for the link's own thread, which would join itself. The notification ends only the wait
  // between tries; a thread inside the library's loop sees the flag after its current turn.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  bool publish(const std::string& topic, std::string_view payload, bool retain) {
    // Counted before the send, because the link's thread may handle the acknowledgement before
    // publish_v5 returns. Each failing path takes its count back; otherwise the bound would shrink
    // for good.
    if (unacknowledged_.fetch_add(1) >= kMaxUnacknowledged) {
      --unacknowledged_;
      return false;
    }
    const int rc =
        mosquitto_.publish_v5(client_, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                              payload.data(), kMqttQos, retain, nullptr);
    if (rc != MOSQ_ERR_SUCCESS) {
      --unacknowledged_;
      return false;
    }
    return true;
  }

  void subscribe(const std::string& topic) {
    mosquitto_.subscribe_v5(client_, nullptr, topic.c_str(), kMqttQos, 0, nullptr);
  }

 private:
  // `self` is the Impl given to user_data_set, handed back by the library as a plain pointer.
  static void connected(mosquitto*, void* self, int rc, int, const mosquitto_property*) {
    static_cast<Impl*>(self)->on_connack(rc);
  }
  static void message(mosquitto*, void* self, const mosquitto_message* message,
                      const mosquitto_property*) {
    static_cast<Impl*>(self)->on_message(*message);
  }
  static void acknowledged(mosquitto*, void* self, int, int, const mosquitto_property*) {
    // Any acknowledgement frees a place, whatever its reason code: the message is no longer
    // outstanding.
    --static_cast<Impl*>(self)->unacknowledged_;
  }

  void on_connack(int rc) {
    if (rc != 0) {
      // Only noted here: run() reports it once the loop has failed, in place of the library's more
      // general error.
      refused_ = mosquitto_.reason_string(rc);
      return;
    }
    up_ = true;
    retry_ = kFirstRetry;
    log_.info("MQTT: connected to " + broker_url(settings_.broker));
    if (callbacks_.on_connected) callbacks_.on_connected();
  }

  // Copies what it keeps, as the library frees the message after the callback. With 4096 kept
  // bytes, a payload of 10000 gives a `payload` of 4096 bytes and a `size` of 10000, so the
  // receiver can tell that it was cut.
  void on_message(const mosquitto_message& message) {
    MqttMessage kept;
    kept.topic = message.topic;
    kept.size = static_cast<std::size_t>(std::max(message.payloadlen, 0));
    kept.payload.assign(static_cast<const char*>(message.payload),
                        std::min(kept.size, callbacks_.kept_bytes));
    kept.retained = message.retain;
    if (callbacks_.on_message) callbacks_.on_message(std::move(kept));
  }

  void run();
  void lost(const std::string& why);
  bool wait_before_retry();
  void close();

  const MqttLinkSettings settings_;
  const MqttLinkCallbacks callbacks_;
  Log& log_;
  const MosquittoLibrary& mosquitto_ = loaded_mosquitto();
  mosquitto* const client_;
  std::atomic<int> unacknowledged_{0};

  // The link's thread only.
  bool up_ = false;
  std::string refused_;
  std::string last_reason_;
  std::chrono::milliseconds retry_ = kFirstRetry;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

void MqttLink::Impl::run() {
  bool first = true;
  while (true) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
    }
    // The first try names the broker; later ones reuse the host, port and keep-alive that the
    // client remembers.
    int rc = first ? mosquitto_.connect_async(client_, settings_.broker.host.c_str(),
                                              settings_.broker.port, kKeepAliveSeconds)
                   : mosquitto_.reconnect_async(client_);
    first = false;
    while (rc == MOSQ_ERR_SUCCESS) {
      {
        std::lock_guard lock(mutex_);
        // Closing happens on this thread, between two turns, so nothing else is turning the loop
        // when close() does.
        if (stopping_) return close();
      }
      rc = mosquitto_.loop(client_, kLoopTimeoutMs, 1);
    }
    std::string why = !refused_.empty()      ? "refused: " + refused_
                      : rc == MOSQ_ERR_ERRNO ? std::string(std::strerror(errno))
                                             : std::string(mosquitto_.strerror(rc));
    // Cleared so that a later network failure is not reported as this refusal.
    refused_.clear();
    lost(why);
    if (!wait_before_retry()) break;
  }
}

// Runs for failed tries as well as lost connections: the log is spared repeats, but on_lost is
// called each time.
void MqttLink::Impl::lost(const std::string& why) {
  const bool was_up = std::exchange(up_, false);
  // A broker that stays away is logged when it goes and when its reason changes, not at each
  // try.
  if (was_up || why != last_reason_) {
    log_.error("MQTT: " + broker_url(settings_.broker) + (was_up ? " lost: " : " unreachable: ") +
               why + "; trying again");
  }
  last_reason_ = why;
  if (callbacks_.on_lost) callbacks_.on_lost(why);
}

bool MqttLink::Impl::wait_before_retry() {
  std::unique_lock lock(mutex_);
  // The predicate is checked before waiting, so a stop that came earlier is not missed.
  const bool stopped = wake_.wait_for(lock, retry_, [this] { return stopping_; });
  // Waits run 500 ms, 1, 2, 4, 8, 16 and then 30 s, until an accepted connection sets them back to
  // 500 ms.
  retry_ = std::min(retry_ * 2, kLongestRetry);
  return !stopped;
}

void MqttLink::Impl::close() {
  if (!up_) return;
  // Counted without the bound that publish() applies, so the will's message is tried even when the
  // link is full.
  ++unacknowledged_;
  mosquitto_.publish_v5(client_, nullptr, settings_.will_topic.c_str(),
                        static_cast<int>(settings_.will_payload.size()),
                        settings_.will_payload.data(), kMqttQos, true, nullptr);
  const auto give_up = std::chrono::steady_clock::now() + kFlushWait;
  // Until the broker has every message, the will's included, or the wait is over.
  while (unacknowledged_ > 0 && mosquitto_.loop(client_, 50, 1) == MOSQ_ERR_SUCCESS &&
         std::chrono::steady_clock::now() < give_up) {
  }
  // After a normal disconnection the broker discards the will, which is why its payload was
  // published by hand above. The last turn of the loop gives the packet a chance to be written.
  mosquitto_.disconnect_v5(client_, MQTT_RC_NORMAL_DISCONNECTION, nullptr);
  mosquitto_.loop(client_, 50, 1);
}

Expected<std::unique_ptr<MqttLink>> MqttLink::make(const MqttLinkSettings& settings,
                                                   MqttLinkCallbacks callbacks, Log& log) {
  TRY_VALUE(client, make_mosquitto_client(settings));
  return std::unique_ptr<MqttLink>(
      new MqttLink(std::make_unique<Impl>(settings, std::move(callbacks), log, client.release())));
}

MqttLink::MqttLink(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MqttLink::~MqttLink() {
  stop();
}
void MqttLink::connect() {
  impl_->connect();
}
void MqttLink::stop() {
  impl_->stop();
}
bool MqttLink::publish(const std::string& topic, std::string_view payload, bool retain) {
  return impl_->publish(topic, payload, retain);
}
void MqttLink::subscribe(const std::string& topic) {
  impl_->subscribe(topic);
}

}  // namespace tvremote
