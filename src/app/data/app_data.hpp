#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include "platform/expected.hpp"
#include "runtime/os/instance_lock.hpp"
#include "runtime/os/sqlite_store.hpp"

namespace tvremote {

// The data directory as one run holds it: ready, locked against a second app on it, and its
// store open. The store closes before the lock goes.
struct AppData {
  InstanceLock lock;
  std::unique_ptr<SqliteStore> store;
};

// What a run does in its locked data directory while the store opens, on a thread of its own:
// a first start's store waits for the disk, and so may this. It is done when open_app_data
// returns, whatever the store did.
using BesideTheStore = std::function<void(const std::filesystem::path& data_dir)>;

// The data directory `chosen` (or the default one, as prepare_data_dir finds it). Fails,
// saying why, when it cannot be made, another app holds it, or its store cannot be opened.
// Once `stop` is triggered, the store waits for no other process's lock (see SqliteStore).
// `beside` runs only once the directory is locked.
Expected<AppData> open_app_data(const std::optional<std::filesystem::path>& chosen,
                                std::stop_token stop = {}, const BesideTheStore& beside = {});

}  // namespace tvremote
