/*
 * Keeps integers and strings under string keys in one in-memory map, with writes that a test can
 * make fail. Both setters call count_write() before touching the map, so a refused write changes
 * nothing.
 */
#include "fakes/memory_store.hpp"

namespace tvremote {

std::int32_t MemoryStore::get_int(std::string_view key, std::int32_t default_value) {
  const auto found = entries_.find(key);
  if (found == entries_.end()) return default_value;
  const auto* value = std::get_if<std::int32_t>(&found->second);
  return value != nullptr ? *value : default_value;
}

void MemoryStore::set_int(std::string_view key, std::int32_t value) {
  count_write();
  entries_.insert_or_assign(std::string(key), value);
}

std::string MemoryStore::get_string(std::string_view key, std::string_view default_value) {
  const auto found = entries_.find(key);
  if (found == entries_.end()) return std::string(default_value);
  const auto* value = std::get_if<std::string>(&found->second);
  return value != nullptr ? *value : std::string(default_value);
}

void MemoryStore::set_string(std::string_view key, std::string_view value) {
  count_write();
  entries_.insert_or_assign(std::string(key), std::string(value));
}

// Works on a full copy of the map, put back if the batch throws. The write countdown is not put
// back: with 2 writes allowed, a batch of 3 stores none and leaves the count at 0, so the next
// write throws too.
void MemoryStore::write_together(const std::function<void()>& writes) {
  auto before = entries_;
  try {
    writes();
  } catch (...) {
    entries_ = std::move(before);
    throw;
  }
}

void MemoryStore::fail_writes_after(int writes, std::string message) {
  writes_before_failing_ = writes;
  failure_ = std::move(message);
}

void MemoryStore::count_write() {
  if (!writes_before_failing_) return;
  if (*writes_before_failing_ == 0) throw StoreError(failure_);
  --*writes_before_failing_;
}

}  // namespace tvremote
