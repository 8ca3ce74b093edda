#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/singleton.hpp"
#include "support/app_driver.hpp"

namespace tvremote::testing_support {

using Strings = std::vector<std::string>;

// The component of type T on the named object of the current scene.
template <class T>
T& lab_component(AppDriver& app, std::string_view object) {
  for (Component* component : app.object(object).components()) {
    if (auto* found = dynamic_cast<T*>(component)) return *found;
  }
  throw std::logic_error("no such component on " + std::string(object));
}

// A testing build opened on the ad lab, on scripted ad networks and a reachable internet, with
// everything start-up did already taken.
class AdLabTest : public ::testing::Test {
 protected:
  explicit AdLabTest(AppDriverOptions options = lab_build()) : app_(std::move(options)) {
    app_.set_internet_reachable(true);
    app_.start();
    EXPECT_TRUE(app_.wait_for_scene("ad_lab"));
    take_all();
  }

  static AppDriverOptions lab_build() {
    AppDriverOptions options;
    options.values.ads.game_constants.isTesting = true;
    options.values.start_scene = "ad_lab";
    return options;
  }

  void take_all() {
    app_.take_log_lines();
    app_.take_toasts();
    app_.ads().take_calls();
  }

  FakeAdNetworks& ads() { return app_.ads(); }

  // The calls since the last take that contain `part`.
  Strings calls_with(std::string_view part) {
    Strings found;
    for (std::string& call : ads().take_calls()) {
      if (call.find(part) != std::string::npos) found.push_back(std::move(call));
    }
    return found;
  }

  AppDriver app_;
};

}  // namespace tvremote::testing_support
