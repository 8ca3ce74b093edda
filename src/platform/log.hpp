#pragma once

#include <string_view>

namespace tvremote {

// The app's log output. Any thread.
class Log {
 public:
  virtual ~Log() = default;
  virtual void info(std::string_view line) = 0;
  virtual void error(std::string_view line) = 0;
  // Detail for finding a fault, kept only when asked for (`tvremote --debug`). Callers ask
  // debug_enabled() first, so that a line no one wants is never formatted.
  virtual bool debug_enabled() const { return false; }
  virtual void debug(std::string_view /*line*/) {}
};

}  // namespace tvremote
