/*
 * Records vibrations and the quit request, bumping the shared version at each change.
 */
#include "runtime/runtime_device.hpp"

#include "runtime/network_reachability.hpp"

namespace tvremote {

void RuntimeDevice::vibrate() {
  ++vibrations_;
  version_.bump();
}

void RuntimeDevice::quit() {
  // The exchange returns the old flag, so repeated quits bump the version once.
  if (!quit_requested_.exchange(true)) version_.bump();
}

bool RuntimeDevice::internet_reachable() {
  return probe_ ? probe_() : network_reachable();
}

}  // namespace tvremote
