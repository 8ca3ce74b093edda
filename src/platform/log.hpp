#pragma once

#include <string_view>

namespace tvremote {

// The app's log output. Any thread.
class Log {
 public:
  virtual ~Log() = default;
  virtual void info(std::string_view line) = 0;
  virtual void error(std::string_view line) = 0;
};

}  // namespace tvremote
