#pragma once

#include "app/signal_monitor.hpp"
#include "gateway/app_gateway.hpp"
#include "platform/key_value_store.hpp"

namespace tvremote {

// Main thread: sends one catalogue key through the IR bridge exactly as a key of the main
// screen does (haptic setting, plugin, failure toast, interstitial request), with the stored
// model when the request names none. The reply says whether the emitter took the signal, as
// the monitor saw it.
SendReply send_catalogue_key(KeyValueStore& store, const SignalMonitor& monitor,
                             const SendRequest& request);

}  // namespace tvremote
