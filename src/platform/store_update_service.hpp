#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/routine.hpp"

namespace tvremote {

// The app store's in-app update service: a client asks whether a newer version of the app is
// available and can start the store's immediate update flow, which takes over the screen.

// Whether an update is available, as the update information says.
enum class UpdateAvailability : std::int32_t {
  Undetermined = 0,
  NoUpdate = 1,
  UpdateAvailable = 2,
  // An update that the app itself started is still in progress.
  AppStartedUpdateInProgress = 3,
};

// Why a request for update information failed.
enum class UpdateErrorCode : std::int32_t {
  NoError = 0,
  NoErrorPartiallyAllowed = 1,
  ErrorUnknown = 2,
  ErrorApiNotAvailable = 3,
  ErrorInvalidRequest = 4,
  ErrorUpdateUnavailable = 5,
  ErrorUpdateNotAllowed = 6,
  ErrorDownloadNotPresent = 7,
  ErrorUpdateInProgress = 8,
  ErrorInternalError = 9,
  ErrorUserCanceled = 10,
  ErrorUpdateFailed = 11,
  ErrorPlayStoreNotFound = 12,
  ErrorAppNotOwned = 13,
};

// The name a diagnostic message shows, "ErrorApiNotAvailable" and so on; a code outside the
// list reads "UpdateErrorCode N".
inline std::string update_error_name(UpdateErrorCode code) {
  switch (code) {
    case UpdateErrorCode::NoError:
      return "NoError";
    case UpdateErrorCode::NoErrorPartiallyAllowed:
      return "NoErrorPartiallyAllowed";
    case UpdateErrorCode::ErrorUnknown:
      return "ErrorUnknown";
    case UpdateErrorCode::ErrorApiNotAvailable:
      return "ErrorApiNotAvailable";
    case UpdateErrorCode::ErrorInvalidRequest:
      return "ErrorInvalidRequest";
    case UpdateErrorCode::ErrorUpdateUnavailable:
      return "ErrorUpdateUnavailable";
    case UpdateErrorCode::ErrorUpdateNotAllowed:
      return "ErrorUpdateNotAllowed";
    case UpdateErrorCode::ErrorDownloadNotPresent:
      return "ErrorDownloadNotPresent";
    case UpdateErrorCode::ErrorUpdateInProgress:
      return "ErrorUpdateInProgress";
    case UpdateErrorCode::ErrorInternalError:
      return "ErrorInternalError";
    case UpdateErrorCode::ErrorUserCanceled:
      return "ErrorUserCanceled";
    case UpdateErrorCode::ErrorUpdateFailed:
      return "ErrorUpdateFailed";
    case UpdateErrorCode::ErrorPlayStoreNotFound:
      return "ErrorPlayStoreNotFound";
    case UpdateErrorCode::ErrorAppNotOwned:
      return "ErrorAppNotOwned";
  }
  return "UpdateErrorCode " + std::to_string(static_cast<std::int32_t>(code));
}

// The update information of one request. `id` means something only to the service that
// issued it.
struct AppUpdateInfo {
  UpdateAvailability availability = UpdateAvailability::Undetermined;
  std::uint64_t id = 0;
};

// A completed request: the information when it succeeded, otherwise the error code.
struct AppUpdateInfoResult {
  std::optional<AppUpdateInfo> info;
  UpdateErrorCode error = UpdateErrorCode::NoError;

  bool succeeded() const { return info.has_value(); }
};

// How an immediate update runs.
struct ImmediateUpdateOptions {
  // Whether the store may delete the app's asset packs to make room for the update.
  bool allow_asset_pack_deletion = false;
};

// How the store's update flow ended.
enum class UpdateFlowOutcome { Completed, CanceledByUser, Failed };

// Threads: every call is main-thread only and returns at once. Each operation's Pending
// completes later on the main thread, as a task of the posted queue, never inside the call that
// started it.
//
// Lifetime: an operation belongs to the service, not to the client that started it: destroying
// the client leaves its operations running, and they still complete (an update flow stays on
// screen until it ends). A routine that awaits one ends with its object
// (Engine::start_routine); the completion then resumes nothing. Once the service itself is gone
// (the run ends), its pending operations never complete.
class StoreUpdateClient {
 public:
  virtual ~StoreUpdateClient() = default;
  virtual Pending<AppUpdateInfoResult> request_update_info() = 0;
  // Starts the store's immediate update flow for `info`; completes when the flow ends.
  virtual Pending<UpdateFlowOutcome> start_update(const AppUpdateInfo& info,
                                                  const ImmediateUpdateOptions& options) = 0;
};

class StoreUpdateService {
 public:
  virtual ~StoreUpdateService() = default;
  virtual std::unique_ptr<StoreUpdateClient> create_client() = 0;
};

}  // namespace tvremote
