#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/app_driver.hpp"

namespace tvremote::testing_support {

// The ways a user reaches each screen, for tests that start there. Each leaves the screen
// started (its start step has run) and the driver's take_* counters cleared.

// A returning user's store: a remote was confirmed in an earlier run.
inline void store_returning_user(AppDriver& app, int remote_number) {
  app.store().set_int("isRemoteSelected", 1);
  app.store().set_int("remoteNumberSelectedByUser", remote_number);
}

inline void clear_takes(AppDriver& app) {
  app.take_sent_signals();
  app.take_ad_requests();
  app.take_toasts();
  app.take_vibrations();
}

inline void settle_on(AppDriver& app, const char* scene) {
  ASSERT_TRUE(app.wait_for_scene(scene));
  clear_takes(app);
}

// A fresh install on the testing screen.
inline void open_testing_screen(AppDriver& app) {
  app.start();
  settle_on(app, "test");
}

// A returning user on the start screen.
inline void open_start_screen(AppDriver& app, int remote_number = 1) {
  store_returning_user(app, remote_number);
  app.start();
  settle_on(app, "app_start");
}

inline void open_model_screen(AppDriver& app, int remote_number = 1) {
  open_start_screen(app, remote_number);
  app.click("startAppBtn");
  settle_on(app, "model");
}

// The main screen with `model` chosen on the model screen.
inline void open_main_screen(AppDriver& app, int model = 1) {
  open_model_screen(app);
  app.click("modelButton" + std::to_string(model));
  settle_on(app, "main");
}

// The main screen ready for its keys: the unlock popup, which covers them, closed by its ✕.
inline void open_remote(AppDriver& app, int model = 1) {
  open_main_screen(app, model);
  app.advance(2.2);
  ASSERT_EQ(app.click("closeUnlockPopUpBtn"), ClickResult::Clicked);
  clear_takes(app);
}

}  // namespace tvremote::testing_support
