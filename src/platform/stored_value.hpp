#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "platform/key_value_store.hpp"

namespace tvremote {

// A key of the persistent store with the default that every read of it uses. Each layer
// declares the keys it owns with these, so that a key's name and default sit in one place.
struct StoredInt {
  std::string_view name;
  std::int32_t default_value;

  std::int32_t read(KeyValueStore& store) const { return store.get_int(name, default_value); }
  void write(KeyValueStore& store, std::int32_t value) const { store.set_int(name, value); }
  // Adds `amount` to the stored value; a sum past the 32-bit range stops at its end instead
  // of wrapping around.
  void add(KeyValueStore& store, std::int32_t amount) const {
    const std::int64_t sum = std::int64_t{read(store)} + amount;
    write(store, static_cast<std::int32_t>(
                     std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                              std::numeric_limits<std::int32_t>::max())));
  }
};

// The string keys have no fixed default: a reader passes the value it already holds.
struct StoredString {
  std::string_view name;

  std::string read(KeyValueStore& store, std::string_view fallback) const {
    return store.get_string(name, fallback);
  }
  void write(KeyValueStore& store, std::string_view value) const { store.set_string(name, value); }
};

}  // namespace tvremote
