#pragma once

#include <cerrno>
#include <string>
#include <system_error>

namespace tvremote {

// The system's words for an errno value ("No such file or directory"). Any thread, unlike
// std::strerror, whose buffer the next call may overwrite.
inline std::string os_error(int error_number) {
  return std::generic_category().message(error_number);
}

// The system's words for what the last failed call left in errno; read it before anything else
// can change errno.
inline std::string last_os_error() {
  return os_error(errno);
}

}  // namespace tvremote
