#pragma once

#include <exception>
#include <string_view>
#include <utility>

#include "platform/log.hpp"

namespace tvremote {

// Where the engine reports what went wrong in app code: the configured Log at error level, or
// stderr when there is none. Any thread.
class FailureLog {
 public:
  explicit FailureLog(Log* log) : log_(log) {}

  void error(std::string_view line) const;

  // Runs `step`. An exception escaping it is logged as "<what> on '<where>' threw: <message>"
  // (without the "on" part when `where` is empty) and false is returned; nothing propagates.
  template <class Step>
  bool guard(std::string_view what, std::string_view where, Step&& step) const {
    try {
      std::forward<Step>(step)();
      return true;
    } catch (...) {
      report(what, where, std::current_exception());
      return false;
    }
  }

  void report(std::string_view what, std::string_view where, std::exception_ptr error) const;

 private:
  Log* log_;
};

}  // namespace tvremote
