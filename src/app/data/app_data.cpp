#include "app/data/app_data.hpp"

#include <thread>
#include <utility>

#include "app/data/data_dir.hpp"

namespace tvremote {
namespace {

// The store of `dir`, opened while `beside` runs on a thread of its own: the thread is joined
// as this returns, whatever the store did.
Expected<std::unique_ptr<SqliteStore>> open_store_beside(const std::filesystem::path& dir,
                                                         std::stop_token stop,
                                                         const BesideTheStore& beside) {
  std::jthread alongside;
  if (beside) alongside = std::jthread([&beside, &dir] { beside(dir); });
  return SqliteStore::open(store_file(dir), kStoreBusyTimeout, StoreDurability::Normal,
                           std::move(stop));
}

}  // namespace

Expected<AppData> open_app_data(const std::optional<std::filesystem::path>& chosen,
                                std::stop_token stop, const BesideTheStore& beside) {
  TRY_VALUE(dir, prepare_data_dir(chosen));
  TRY_VALUE(lock, InstanceLock::acquire(dir));
  TRY_VALUE(store, open_store_beside(dir, std::move(stop), beside));
  return AppData{std::move(lock), std::move(store)};
}

}  // namespace tvremote
