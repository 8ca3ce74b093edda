#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tvremote {

// A store that cannot be opened, read or written (corrupt, locked, disk full).
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The persistent key-value store. Keys are case-sensitive; values are 32-bit integers or
// strings. A key that is absent, or holds the other type, reads as the given default.
// Every write is durable when it returns (it survives a crash of the process) and is seen
// by every later read. Nothing is ever deleted. Main thread only. Failures throw StoreError
// and change nothing.
class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  virtual std::int32_t get_int(std::string_view key, std::int32_t default_value) = 0;
  virtual void set_int(std::string_view key, std::int32_t value) = 0;
  virtual std::string get_string(std::string_view key, std::string_view default_value) = 0;
  virtual void set_string(std::string_view key, std::string_view value) = 0;
  // Runs `writes`, whose writes are stored all or none: when it throws (a failed write, or
  // anything else), every key reads as before and the exception goes on. Inside, reads see
  // the writes made so far; a write_together inside another is part of it.
  virtual void write_together(const std::function<void()>& writes) = 0;
};

}  // namespace tvremote
