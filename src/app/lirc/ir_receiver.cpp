/*
 * Turns the text of a receive setting into an open source and runs that source on a thread of its
 * own. The loop in run() pumps the source into a RecordingStream, takes out the signals that have
 * ended and hands them to the callback; stop() reaches it through an atomic flag.
 */
#include "app/lirc/ir_receiver.hpp"

#include <utility>
#include <vector>

#include "app/lirc/file_receive_source.hpp"
#include "app/lirc/lirc_receive_source.hpp"

namespace tvremote {
namespace {

// How long a source waits for input before the thread looks at its stop flag again.
constexpr std::chrono::milliseconds kTick{50};

Error refused(std::string_view text, std::string_view why) {
  return Error{"receive setting \"" + std::string(text) + "\" " + std::string(why) +
               "; use lirc, lirc:DEVICE or file:PATH"};
}

}  // namespace

Expected<ReceiverSetting> parse_receiver_setting(std::string_view text) {
  if (text == "lirc") return ReceiverSetting{ReceiverKind::Lirc, "/dev/lirc0"};
  const std::size_t colon = text.find(':');
  // Without a colon this is the whole text, which the test below refuses. Only the first colon
  // splits: file:/tmp/a:b gives the path /tmp/a:b.
  const std::string_view kind = text.substr(0, colon);
  if (colon == std::string_view::npos || (kind != "lirc" && kind != "file")) {
    return refused(text, "is unknown");
  }
  const std::string_view target = text.substr(colon + 1);
  if (target.empty()) return refused(text, kind == "lirc" ? "names no device" : "names no file");
  return ReceiverSetting{kind == "lirc" ? ReceiverKind::Lirc : ReceiverKind::File,
                         std::filesystem::path(target)};
}

Expected<std::unique_ptr<ReceiveSource>> open_receive_source(const ReceiverSetting& setting,
                                                             Log& log, LircSystemCalls& calls) {
  if (setting.kind == ReceiverKind::File) return FileReceiveSource::open(setting.path, log);
  return LircReceiveSource::open(setting.path, log, calls);
}

IrReceiver::IrReceiver(std::unique_ptr<ReceiveSource> source, OnSignal on_signal,
                       std::chrono::milliseconds quiet)
    : source_(std::move(source)),
      on_signal_(std::move(on_signal)),
      quiet_(quiet),
      thread_([this] { run(); }) {}

IrReceiver::~IrReceiver() {
  stop();
}

void IrReceiver::stop() {
  // The flag must be set before the join, or the loop would not end. Not to be called from
  // on_signal_, as a thread cannot join itself.
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
}

void IrReceiver::run() {
  RecordingStream stream;
  auto last_input = std::chrono::steady_clock::now();
  while (!stopping_) {
    // Taken before the pump waits. With quiet_ at 200 ms and input at 0, the empty pump begun at
    // 200 ends the signal when it returns, near 250.
    const auto now = std::chrono::steady_clock::now();
    bool silent = false;
    if (source_->pump(stream, kTick)) {
      last_input = now;
    } else if (stream.signal_open() && now - last_input >= quiet_) {
      // A receiver that says nothing more has heard the signal's last pulse.
      stream.finish();
      silent = true;
    }
    std::vector<RecordedSignal> signals = stream.take_signals();
    for (std::size_t i = 0; i < signals.size(); ++i) {
      // Only the last signal can be the one that finish() closed.
      const bool last = i + 1 == signals.size();
      on_signal_(std::move(signals[i]), silent && last ? SignalEnd::Silence : SignalEnd::Space);
    }
  }
}

}  // namespace tvremote
