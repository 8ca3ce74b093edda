#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/key_value_store.hpp"

namespace tvremote {

// A key-value store that lives only as long as the object: for tests and throw-away runs.
// It keeps the typed rules of the persistent store (a key holding the other type reads as
// the default).
class MemoryStore : public KeyValueStore {
 public:
  std::int32_t get_int(std::string_view key, std::int32_t default_value) override;
  void set_int(std::string_view key, std::int32_t value) override;
  std::string get_string(std::string_view key, std::string_view default_value) override;
  void set_string(std::string_view key, std::string_view value) override;
  void write_together(const std::function<void()>& writes) override;

  // Every write from the next `writes` on throws StoreError with `message`, as a full disk's.
  void fail_writes_after(int writes, std::string message);

 private:
  void count_write();

  std::optional<int> writes_before_failing_;
  std::string failure_;
  std::map<std::string, std::variant<std::int32_t, std::string>, std::less<>> entries_;
};

}  // namespace tvremote
