#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/screen_paths.hpp"
#include "support/app_driver.hpp"

namespace tvremote::testing_support {
namespace {

// A button without a caption is a blank key on the page.
void expect_every_button_captioned(AppDriver& app) {
  std::vector<std::string> blank_buttons;
  app.engine().for_each_object([&](SceneObject& object) {
    if (object.kind() != ObjectKind::Button) return;
    for (SceneObject* child : object.children()) {
      if (child->label() != nullptr && !child->label()->text().empty()) return;
    }
    blank_buttons.push_back(object.name());
  });
  EXPECT_EQ(blank_buttons, std::vector<std::string>{}) << "scene " << app.scene();
}

TEST(SceneContentTest, EveryButtonOfEverySceneHasACaption) {
  AppDriver app;
  store_returning_user(app, 1);
  app.start();
  ASSERT_EQ(app.scene(), "loading");
  expect_every_button_captioned(app);

  // A returning user's walk passes through the other four scenes. No action: the loading bar
  // leads on by itself.
  struct Step {
    enum { None, Click, Back } action;
    const char* object;
    const char* scene;
  };
  const Step walk[] = {
      {Step::None, nullptr, "app_start"},    {Step::Click, "startAppBtn", "model"},
      {Step::Click, "modelButton1", "main"}, {Step::Back, nullptr, "model"},
      {Step::Back, nullptr, "app_start"},    {Step::Click, "changeRemoteBtn", "test"},
  };
  for (const auto& [action, object, scene] : walk) {
    if (action == Step::Click) app.click(object);
    if (action == Step::Back) app.press_back();
    ASSERT_TRUE(app.wait_for_scene(scene));
    expect_every_button_captioned(app);
  }
}

}  // namespace
}  // namespace tvremote::testing_support
