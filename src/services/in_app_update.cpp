/*
 * Checks for an app update as soon as the component is created and, when one is available, starts
 * an immediate update from the info received. An error or any other availability ends the check
 * with a toast. Both routines work through the one client, which is therefore created before the
 * check starts.
 */
#include "services/in_app_update.hpp"

#include "ads/ad_toasts.hpp"
#include "platform/engine.hpp"
#include "platform/sdk_services.hpp"

namespace tvremote {

void InAppUpdate::on_create() {
  appUpdateManager = engine().sdks().update_service().create_client();
  engine().start_routine(object(), CheckForUpdate());
}

Routine InAppUpdate::CheckForUpdate() {
  Pending<AppUpdateInfoResult> appUpdateInfoOperation = appUpdateManager->request_update_info();
  const AppUpdateInfoResult result = co_await appUpdateInfoOperation;
  if (!result.succeeded()) {
    show_test_toast(update_error_name(result.error));
    co_return;
  }
  if (result.info->availability != UpdateAvailability::UpdateAvailable) {
    show_test_toast("No Update Available");
    co_return;
  }
  show_toast("UpdateAvailable");
  const ImmediateUpdateOptions options{.allow_asset_pack_deletion = false};
  engine().start_routine(object(), StartImmediateUpdate(*result.info, options));
}

// Takes both arguments by value: the check that starts this routine ends right afterwards and its
// result goes with it, while the copies here last as long as the routine.
Routine InAppUpdate::StartImmediateUpdate(AppUpdateInfo appUpdateInfo_i,
                                          ImmediateUpdateOptions appUpdateOptions_i) {
  co_await appUpdateManager->start_update(appUpdateInfo_i, appUpdateOptions_i);
}

}  // namespace tvremote
