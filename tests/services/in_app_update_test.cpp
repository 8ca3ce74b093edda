/*
 * Checks the update check that runs once at start-up: it asks the store for update information and
 * starts an update only if one is available. UpdateRig starts the app with the update component on
 * a scripted service, and each test then answers or fails the open request and lets time pass. The
 * tables run every case in a testing and in a release build, because the flag changes which toasts
 * appear but not whether an update starts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/store_scene.hpp"
#include "support/app_driver.hpp"

namespace tvremote::testing_support {
namespace {

using Strings = std::vector<std::string>;

class UpdateRig {
 public:
  // Starting here means the information request is already open when a test receives the rig.
  explicit UpdateRig(bool testing)
      : app_(with_store_scene({.isTesting = testing, .component = StoreScene::Component::Update})) {
    app_.start();
  }

  AppDriver& app() { return app_; }
  ScriptedUpdateService& service() { return app_.update_service(); }

 private:
  AppDriver app_;
};

TEST(InAppUpdateTest, ChecksOnceWhenCreated) {
  UpdateRig rig(true);
  EXPECT_EQ(rig.service().clients_made(), 1u);
  EXPECT_EQ(rig.service().open_info_requests(), 1u) << "asked before the first frame";
  // The request stays unanswered for two seconds, and waiting must not lead to another.
  rig.app().advance(2.0);
  EXPECT_EQ(rig.service().open_info_requests(), 1u) << "and only once";
}

// An update already in progress counts as none available: it is not resumed and gets the same
// toast as no update.
TEST(InAppUpdateTest, OnlyAnAvailableUpdateStartsAndItsToastShowsInEveryBuild) {
  struct Case {
    UpdateAvailability availability;
    bool starts;
    Strings testing_toasts;
    Strings release_toasts;
  };
  const Case cases[] = {
      {UpdateAvailability::Undetermined, false, {"No Update Available"}, {}},
      {UpdateAvailability::NoUpdate, false, {"No Update Available"}, {}},
      {UpdateAvailability::UpdateAvailable, true, {"UpdateAvailable"}, {"UpdateAvailable"}},
      {UpdateAvailability::AppStartedUpdateInProgress, false, {"No Update Available"}, {}},
  };
  for (const Case& c : cases) {
    for (const bool testing : {true, false}) {
      SCOPED_TRACE("availability " + std::to_string(static_cast<int>(c.availability)) + ", " +
                   build_name(testing));
      // A new rig for each combination keeps the counts separate and makes the first information
      // record number 1 each time.
      UpdateRig rig(testing);
      rig.app().frame();
      rig.service().answer_info(c.availability);
      rig.app().advance(1.0);

      EXPECT_EQ(rig.app().take_toasts(), testing ? c.testing_toasts : c.release_toasts);
      const auto& started = rig.service().started_updates();
      // Fatal, so that the element access below never reads an empty list.
      ASSERT_EQ(started.size(), c.starts ? 1u : 0u);
      if (!c.starts) continue;
      EXPECT_EQ(started[0].info.availability, UpdateAvailability::UpdateAvailable);
      EXPECT_EQ(started[0].info.id, 1u) << "the record the check was given";
      EXPECT_FALSE(started[0].options.allow_asset_pack_deletion);
    }
  }
}

// A failed request ends the check whatever its code. Even NoError and NoErrorPartiallyAllowed,
// when reported as the failure, start nothing and are named like the rest.
TEST(InAppUpdateTest, AFailedRequestEndsTheCheckAndOnlyTestingBuildsNameTheError) {
  const std::vector<std::pair<UpdateErrorCode, const char*>> errors = {
      {UpdateErrorCode::NoError, "NoError"},
      {UpdateErrorCode::NoErrorPartiallyAllowed, "NoErrorPartiallyAllowed"},
      {UpdateErrorCode::ErrorUnknown, "ErrorUnknown"},
      {UpdateErrorCode::ErrorApiNotAvailable, "ErrorApiNotAvailable"},
      {UpdateErrorCode::ErrorInvalidRequest, "ErrorInvalidRequest"},
      {UpdateErrorCode::ErrorUpdateUnavailable, "ErrorUpdateUnavailable"},
      {UpdateErrorCode::ErrorUpdateNotAllowed, "ErrorUpdateNotAllowed"},
      {UpdateErrorCode::ErrorDownloadNotPresent, "ErrorDownloadNotPresent"},
      {UpdateErrorCode::ErrorUpdateInProgress, "ErrorUpdateInProgress"},
      {UpdateErrorCode::ErrorInternalError, "ErrorInternalError"},
      {UpdateErrorCode::ErrorUserCanceled, "ErrorUserCanceled"},
      {UpdateErrorCode::ErrorUpdateFailed, "ErrorUpdateFailed"},
      {UpdateErrorCode::ErrorPlayStoreNotFound, "ErrorPlayStoreNotFound"},
      {UpdateErrorCode::ErrorAppNotOwned, "ErrorAppNotOwned"},
  };
  for (const auto& [error, name] : errors) {
    for (const bool testing : {true, false}) {
      SCOPED_TRACE(std::string(name) + ", " + build_name(testing));
      UpdateRig rig(testing);
      rig.app().frame();
      rig.service().fail_info(error);
      rig.app().advance(1.0);
      // The toast is the bare name of the code, with no text around it.
      EXPECT_EQ(rig.app().take_toasts(), testing ? Strings{name} : Strings{});
      EXPECT_TRUE(rig.service().started_updates().empty());
    }
  }
}

}  // namespace
}  // namespace tvremote::testing_support
