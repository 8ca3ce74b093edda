/*
 * Turns an exception from app code into a single line for the log or stderr.
 */
#include "runtime/engine/failure_log.hpp"

#include <iostream>
#include <string>
#include <utility>

namespace tvremote {

void FailureLog::error(std::string_view line) const {
  if (log_ != nullptr) {
    log_->error(line);
  } else {
    std::cerr << line << '\n';
  }
}

void FailureLog::report(std::string_view what, std::string_view where,
                        std::exception_ptr error) const {
  std::string line(what);
  if (!where.empty()) {
    line.append(" on '").append(where).append("'");
  }
  line.append(" threw: ");
  // Rethrowing gives access to the message inside the exception_ptr, which must not be null. An
  // empty `where` gives a line such as "a routine threw: out of range".
  try {
    std::rethrow_exception(std::move(error));
  } catch (const std::exception& exception) {
    line.append(exception.what());
  } catch (...) {
    line.append("an exception that is not a std::exception");
  }
  this->error(line);
}

}  // namespace tvremote
