#include "runtime/engine/runtime_device.hpp"

#include "runtime/os/network_reachability.hpp"

namespace tvremote {

void RuntimeDevice::vibrate() {
  ++vibrations_;
  version_.bump();
}

void RuntimeDevice::quit() {
  if (!quit_requested_.exchange(true)) version_.bump();
}

bool RuntimeDevice::internet_reachable() {
  return reachability_probe_ ? reachability_probe_() : network_reachable();
}

void RuntimeDevice::open_url(const std::string& url) {
  // Nothing is left to do once a page has opened it.
  url_requests_.add({{"kind", "open_url"}, {"url", url}}, nullptr);
}

}  // namespace tvremote
