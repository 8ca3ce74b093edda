#pragma once

#include <memory>

#include "platform/component.hpp"
#include "platform/routine.hpp"
#include "platform/store_update_service.hpp"

namespace tvremote {

// Asks the app store once, when created, whether a newer version of the app is available, and
// then starts the store's immediate update flow. It lives as long as its object; each new one
// checks again. "UpdateAvailable" is shown in every build; the other toasts only in testing
// builds.
class InAppUpdate : public Component {
 public:
  std::unique_ptr<StoreUpdateClient> appUpdateManager;

  void on_create() override;

  // The check routine: request the update information, start the update when there is one.
  Routine CheckForUpdate();
  // The update routine: waits for the update flow to end; what came of it changes nothing.
  Routine StartImmediateUpdate(AppUpdateInfo appUpdateInfo_i,
                               ImmediateUpdateOptions appUpdateOptions_i);
};

}  // namespace tvremote
