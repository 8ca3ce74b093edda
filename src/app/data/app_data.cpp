#include "app/data/app_data.hpp"

#include <utility>

#include "app/data/data_dir.hpp"

namespace tvremote {

Expected<AppData> open_app_data(const std::optional<std::filesystem::path>& chosen,
                                std::stop_token stop) {
  const Expected<std::filesystem::path> dir = prepare_data_dir(chosen);
  if (!dir) return Error{dir.error()};
  Expected<InstanceLock> lock = InstanceLock::acquire(*dir);
  if (!lock) return Error{lock.error()};
  Expected<std::unique_ptr<SqliteStore>> store = SqliteStore::open(
      store_file(*dir), kStoreBusyTimeout, StoreDurability::Normal, std::move(stop));
  if (!store) return Error{store.error()};
  return AppData{std::move(lock).value(), std::move(store).value()};
}

}  // namespace tvremote
