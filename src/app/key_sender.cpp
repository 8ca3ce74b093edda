/*
 * Turns a send request, be it for a catalogue key, a learned key or a given code, into Pronto text
 * and sends it through the plugin bridge. send_request picks the source; learned keys and given
 * codes must pass sendable_pronto first, while catalogue codes go straight to the bridge. All of
 * them end in send_through_bridge, which makes the reply from the monitor's records.
 */
#include "app/key_sender.hpp"

#include <string>

#include "app/catalogue_lookup.hpp"
#include "ir/ir_recording.hpp"
#include "ir/plugin_my_custom.hpp"
#include "ir/pronto.hpp"
#include "platform/singleton.hpp"
#include "runtime/emitters/pulse_pattern.hpp"
#include "screens/stored_keys.hpp"

namespace tvremote {
namespace {

// What ir-ctl sends a pulse file at when it names no carrier.
constexpr std::uint32_t kDefaultCarrierHz = 38'000;

// Converts pulse text to Pronto text. The text must hold exactly one signal, since one request
// sends one code and gets one reply.
Expected<std::string> pronto_of_pulses(const std::string& text) {
  const Expected<std::vector<RecordedSignal>> signals = read_recording(text);
  if (!signals) return Error{"the pulse text: " + signals.error()};
  if (signals->size() != 1) {
    return Error{"the pulse text holds " + std::to_string(signals->size()) +
                 " signals (a space of 20 ms or more ends one); send them one at a time"};
  }
  const RecordedSignal& signal = signals->front();
  // A carrier of 0 stands for none named: such a signal goes out at 38000 Hz, while one recorded
  // at 36000 keeps its own.
  const std::uint32_t carrier = signal.carrier_hz != 0 ? signal.carrier_hz : kDefaultCarrierHz;
  Expected<std::string> pronto = pronto_text_of(IrSignal{carrier, signal.durations, {}});
  if (!pronto) return Error{"the pulse text: " + pronto.error()};
  return pronto;
}

// Main thread: through the bridge, and the reply from what the monitor saw of it.
SendReply send_through_bridge(const SignalMonitor& monitor, const std::string& pronto) {
  // Marks where the monitor stands before the send, so that an earlier signal is not taken for
  // this one.
  const std::uint64_t before = monitor.last_seq();
  checked_instance<PluginMyCustom>().sendTheIrCode(pronto, true);
  const std::vector<SignalRecord> sent = monitor.since(before);
  // Done says that the request was carried out; the flag beside it tells whether the signal was
  // sent, and is false when the monitor recorded nothing.
  return SendReply{SendOutcome::Done, !sent.empty() && sent.back().sent, {}, 0};
}

}  // namespace

SendReply send_catalogue_key(KeyValueStore& store, const SignalMonitor& monitor,
                             const SendRequest& request) {
  // Model 0 means that the request names none, so the user's stored choice applies.
  const int model = request.model != 0 ? request.model : kModelSelectByUser.read(store);
  const Expected<std::string_view> code = catalogue_code(request.key, model);
  if (!code) return SendReply{SendOutcome::UnknownKey, false, code.error(), 0};
  return send_through_bridge(monitor, std::string(*code));
}

Expected<std::string> sendable_pronto(const SentCode& code) {
  Expected<std::string> pronto = code.form == CodeForm::Pronto ? Expected<std::string>(code.text)
                                                               : pronto_of_pulses(code.text);
  if (!pronto) return pronto;
  // The parsed signal serves the checks alone; what is returned is the text, which the bridge
  // takes.
  const Expected<IrSignal> signal = pronto_to_signal(*pronto);
  if (!signal) return Error{"the Pronto code: " + signal.error()};
  // The emitter would refuse it too, but only after the vibration and with a bare toast.
  if (const Expected<PulsePattern> pattern = build_pulse_pattern(*signal); !pattern) {
    return Error{"the code cannot be sent: " + pattern.error()};
  }
  return pronto;
}

Expected<std::string> learned_key_pronto(const LearnedKey& key) {
  const Expected<std::string> pronto = pronto_text_of(signal_of(key));
  if (!pronto) return Error{"learned key \"" + key.name + "\": " + pronto.error()};
  return sendable_pronto(SentCode{CodeForm::Pronto, *pronto});
}

SendReply send_request(KeyValueStore& store, const SignalMonitor& monitor,
                       const SendRequest& request, const KeyLearner* learned) {
  // A learned name wins over a code, and a code over the catalogue key. Without a learner each
  // learned name is unknown.
  if (!request.learned.empty()) {
    const LearnedKey* key = learned ? learned->find(request.learned) : nullptr;
    if (!key) {
      return SendReply{SendOutcome::UnknownKey, false,
                       "no learned key named \"" + request.learned + "\"", 0};
    }
    const Expected<std::string> pronto = learned_key_pronto(*key);
    if (!pronto) return SendReply{SendOutcome::BadCode, false, pronto.error(), 0};
    return send_through_bridge(monitor, *pronto);
  }
  if (!request.code) return send_catalogue_key(store, monitor, request);
  const Expected<std::string> pronto = sendable_pronto(*request.code);
  if (!pronto) return SendReply{SendOutcome::BadCode, false, pronto.error(), 0};
  return send_through_bridge(monitor, *pronto);
}

}  // namespace tvremote
