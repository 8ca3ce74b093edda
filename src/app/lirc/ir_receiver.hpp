#pragma once

// Signals of the TV's own remote, as an IR receiver hears them: read on a thread of their own,
// each handed on as soon as it has ended (a long gap, a timeout, or a receiver gone quiet).

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "app/lirc/lircd_key_lines.hpp"
#include "ir/ir_recording.hpp"
#include "platform/expected.hpp"
#include "platform/log.hpp"
#include "runtime/emitters/lirc_system_calls.hpp"

namespace tvremote {

enum class ReceiverKind { Lirc, File };

// `--ir-receive`: lirc, lirc:DEVICE or file:PATH.
struct ReceiverSetting {
  ReceiverKind kind = ReceiverKind::Lirc;
  std::filesystem::path path;
};

Expected<ReceiverSetting> parse_receiver_setting(std::string_view text);

// Where received values come from. On the receiver's thread only.
class ReceiveSource {
 public:
  virtual ~ReceiveSource() = default;
  // Waits up to about `tick` for input and feeds what came to `stream`; false when nothing did.
  virtual bool pump(RecordingStream& stream, std::chrono::milliseconds tick) = 0;
};

// Opens the setting's device or file now, so that a start with an unusable one stops with the
// reason; later trouble (a device unplugged, a bad line) is logged and reading goes on.
Expected<std::unique_ptr<ReceiveSource>> open_receive_source(
    const ReceiverSetting& setting, Log& log, LircSystemCalls& calls = LircSystemCalls::kernel());

class IrReceiver {
 public:
  // Called on the receiver's thread with each signal and what ended it.
  using OnSignal = std::function<void(RecordedSignal, SignalEnd)>;

  // The thread runs until stop(). A signal still open after `quiet` without input ends.
  IrReceiver(std::unique_ptr<ReceiveSource> source, OnSignal on_signal,
             std::chrono::milliseconds quiet = std::chrono::milliseconds(200));
  ~IrReceiver();  // stop()
  IrReceiver(const IrReceiver&) = delete;
  IrReceiver& operator=(const IrReceiver&) = delete;

  // Ends the thread within a tick. Idempotent.
  void stop();

 private:
  void run();

  std::unique_ptr<ReceiveSource> source_;
  OnSignal on_signal_;
  std::chrono::milliseconds quiet_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;  // last: it runs with the members above in place
};

}  // namespace tvremote
