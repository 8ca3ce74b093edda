#include "app/data/app_data.hpp"

#include <utility>

#include "app/data/data_dir.hpp"

namespace tvremote {

Expected<AppData> open_app_data(const std::optional<std::filesystem::path>& chosen,
                                std::stop_token stop) {
  TRY_VALUE(dir, prepare_data_dir(chosen));
  TRY_VALUE(lock, InstanceLock::acquire(dir));
  TRY_VALUE(store, SqliteStore::open(store_file(dir), kStoreBusyTimeout, StoreDurability::Normal,
                                     std::move(stop)));
  return AppData{std::move(lock), std::move(store)};
}

}  // namespace tvremote
