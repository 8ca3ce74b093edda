#include <iostream>
#include <optional>
#include <variant>

#include "app/cli/commands.hpp"
#include "app/data/data_dir.hpp"
#include "runtime/os/store_listing.hpp"

namespace tvremote {
namespace {

constexpr int kListed = 0;
constexpr int kUnusable = 1;

}  // namespace

// Reads only, so it may look at the store of an app that is running.
int list_prefs(const std::optional<std::filesystem::path>& data_dir) {
  const Expected<std::filesystem::path> dir = locate_data_dir(data_dir);
  if (!dir) {
    std::cerr << "tvremote: " << dir.error() << '\n';
    return kUnusable;
  }
  const Expected<std::vector<StoredEntry>> entries = list_store(store_file(*dir));
  if (!entries) {
    std::cerr << "tvremote: " << entries.error() << '\n';
    return kUnusable;
  }
  for (const StoredEntry& entry : *entries) {
    std::cout << entry.key << '\t';
    // The value is a variant; the generic lambda prints whichever type it holds, so each of those
    // types needs an output operator.
    std::visit([](const auto& value) { std::cout << value; }, entry.value);
    std::cout << '\n';
  }
  return kListed;
}

}  // namespace tvremote
