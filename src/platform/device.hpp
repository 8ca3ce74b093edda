#pragma once

#include <string>

namespace tvremote {

// What the app asks of the machine it runs on. Main thread only.
class Device {
 public:
  virtual ~Device() = default;
  // One short vibration of the device.
  virtual void vibrate() = 0;
  // Ends the run cleanly at the end of the current frame.
  virtual void quit() = 0;
  // True when a network other than loopback is up with a route.
  virtual bool internet_reachable() = 0;
  // "Android", "Linux", …
  virtual std::string platform_name() = 0;
  // Opens `url` in the user's browser, in a new tab; returns at once.
  virtual void open_url(const std::string& url) = 0;
};

}  // namespace tvremote
