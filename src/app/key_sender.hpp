#pragma once

#include <string>

#include "app/key_learner.hpp"
#include "app/signal_monitor.hpp"
#include "gateway/app_gateway.hpp"
#include "platform/expected.hpp"
#include "platform/key_value_store.hpp"

namespace tvremote {

// Main thread: sends one catalogue key through the IR bridge exactly as a key of the main
// screen does (haptic setting, plugin, failure toast, interstitial request), with the stored
// model when the request names none. The reply says whether the emitter took the signal, as
// the monitor saw it.
SendReply send_catalogue_key(KeyValueStore& store, const SignalMonitor& monitor,
                             const SendRequest& request);

// The Pronto text that sends `code`, or why it is refused: the Pronto toolkit's error, the pulse
// text's error, or the reason the kernel's transmitters would not take it in one transmission.
// A pulse text without a carrier line is sent at 38 kHz, as ir-ctl sends one.
Expected<std::string> sendable_pronto(const SentCode& code);

// The Pronto text that sends a learned key, checked as sendable_pronto checks a code.
Expected<std::string> learned_key_pronto(const LearnedKey& key);

// Main thread: the request's code (checked as sendable_pronto checks it; a refused one changes
// nothing) or learned key (one of `learned`'s) through the same path as a catalogue key, or
// else its catalogue key.
SendReply send_request(KeyValueStore& store, const SignalMonitor& monitor,
                       const SendRequest& request, const KeyLearner* learned = nullptr);

}  // namespace tvremote
