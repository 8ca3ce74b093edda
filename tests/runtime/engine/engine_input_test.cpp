/*
 * Covers what reaches the scene from outside, namely back presses and clicks, and how widgets and
 * the state version respond to changes. The first fixture registers a scene with a button, a plain
 * object and a watcher that notes back presses; its tests start the engine themselves and read the
 * event list. The widget fixture starts its scene in SetUp, and the slider and version tables
 * build on it. Table rows hold an action and the expected outcome, and each row runs against a
 * fresh fixture.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine_test_support.hpp"

namespace tvremote::engine_test {
namespace {

using ::testing::ElementsAre;

class EngineInputTest : public EngineTest {
 protected:
  // Registers the scene but does not start it; a test has to call start("one") before using
  // object() or button(), which go through engine_.
  void SetUp() override {
    add_scene("one", [this](SceneObject& root) {
      SceneObject& panel = root.add_child("panel", ObjectKind::Panel);
      panel.add_child("button", ObjectKind::Button);
      root.add_child("plain");
      Recorder& watcher = root.add_child("watcher").add_component<Recorder>("watcher", events_);
      watcher.at_frame = [this] {
        // The key state holds for one frame, so it is read from inside a frame step.
        if (engine_->back_key_went_down()) events_.push_back("back");
      };
    });
  }
  // Dereferences without a check: the name has to be one that exists in the running scene.
  SceneObject& object(std::string_view name) { return *engine_->find_object(name); }
  Button& button() { return *object("button").button(); }
  // Only what the test's listeners and the back key record, not the recorder's steps.
  Events take_marks() {
    Events marks;
    // Taking empties the list, so the recorder's steps are dropped for good and the next call sees
    // later marks alone.
    for (std::string& event : take_events()) {
      if (!event.starts_with("watcher:")) marks.push_back(std::move(event));
    }
    return marks;
  }
};

TEST_F(EngineInputTest, BackKeyIsSeenOnceInTheFrameAfterItWentDown) {
  RuntimeEngine& engine = start("one");
  frame();
  engine.press_back();
  // A press is only queued here; it becomes readable when the next frame begins.
  EXPECT_FALSE(engine.back_key_went_down());
  frame();
  EXPECT_THAT(take_marks(), ElementsAre("back"));
  frame();
  EXPECT_THAT(take_marks(), ElementsAre());

  // Two presses before a frame are not merged: of the three frames below, the first two each see
  // one press and the third sees none.
  engine.press_back();
  engine.press_back();
  frames(3);
  EXPECT_THAT(take_marks(), ElementsAre("back", "back")) << "one frame for each press";
}

TEST_F(EngineInputTest, ListenersRunInOrderAddedAndOneAddedDuringAClickWaitsForTheNext) {
  RuntimeEngine& engine = start("one");
  take_events();
  button().add_click_listener([this] { events_.push_back("first"); });
  button().add_click_listener([this] {
    events_.push_back("second");
    // Adds to the listener list while a click is going through it. The click runs only the
    // listeners present when it began, so the first click runs two and the second three. The
    // second click adds one more, which a third click would also run.
    button().add_click_listener([this] { events_.push_back("added"); });
  });
  EXPECT_EQ(engine.click(object("button")), ClickResult::Clicked);
  EXPECT_THAT(take_marks(), ElementsAre("first", "second"));
  engine.click(object("button"));
  EXPECT_THAT(take_marks(), ElementsAre("first", "second", "added"));
}

TEST_F(EngineInputTest, ClickOnAHiddenOrPlainObjectDoesNothing) {
  RuntimeEngine& engine = start("one");
  take_events();
  button().add_click_listener([this] { events_.push_back("clicked"); });
  // Hides the parent and not the button: a click needs the whole chain of ancestors to be shown.
  object("panel").set_shown(false);
  EXPECT_EQ(engine.click(object("button")), ClickResult::NotVisible);
  // The plain object is visible but has no button behaviour, so it gives a different result from
  // the hidden one.
  EXPECT_EQ(engine.click(object("plain")), ClickResult::NotClickable);
  EXPECT_THAT(take_marks(), ElementsAre());
}

TEST_F(EngineInputTest, AnyObjectCanBeGivenAButtonBehaviour) {
  RuntimeEngine& engine = start("one");
  take_events();
  // The panel has no button of its own kind; this attaches one. Asking again must return the same
  // one, or listeners added earlier would be lost.
  Button& behaviour = object("panel").add_button_behaviour();
  EXPECT_EQ(&object("panel").add_button_behaviour(), &behaviour) << "the existing one is reused";
  behaviour.add_click_listener([this] { events_.push_back("panel clicked"); });
  EXPECT_EQ(engine.click(object("panel")), ClickResult::Clicked);
  EXPECT_THAT(take_marks(), ElementsAre("panel clicked"));
}

TEST_F(EngineInputTest, ObjectsAreWalkedSceneFirstThenKeptParentsBeforeChildren) {
  RuntimeEngine& engine = start("one");
  // Takes "plain" out of the scene's tree, which is why it is listed last although it was added
  // before "watcher".
  object("plain").keep_across_scenes();
  std::vector<std::string> names;
  engine.for_each_object([&](SceneObject& object) { names.push_back(object.name()); });
  // Each object is followed by its whole subtree before its next sibling: "button", inside
  // "panel", comes ahead of "watcher".
  EXPECT_THAT(names, ElementsAre("one", "panel", "button", "watcher", "plain"));
  EXPECT_EQ(engine.find_object("missing"), nullptr);
}

class EngineWidgetTest : public EngineTest {
 protected:
  void SetUp() override {
    add_scene("one", [](SceneObject& root) {
      root.add_child("label", ObjectKind::Label);
      root.add_child("slider", ObjectKind::Slider);
      root.add_child("panel", ObjectKind::Panel).add_highlight();
    });
    // Started here, so tests of this fixture and those derived from it begin with a running scene.
    start("one");
  }
  TextLabel& label() { return *engine_->find_object("label")->label(); }
  Slider& slider() { return *engine_->find_object("slider")->slider(); }
};

TEST_F(EngineWidgetTest, KindsGetTheirFacets) {
  SceneObject& panel = *engine_->find_object("panel");
  EXPECT_EQ(panel.kind(), ObjectKind::Panel);
  // A facet the object does not have is a null pointer, not an error. The fixture's label() and
  // slider() skip the check because their objects are created with the matching kind.
  EXPECT_EQ(panel.label(), nullptr);
  EXPECT_EQ(panel.button(), nullptr);
  EXPECT_NE(panel.highlight(), nullptr);
  // These defaults, value 0 in a range of 0 to 1, are the starting point for the slider and
  // version tables below.
  EXPECT_EQ(slider().value(), 0.0f);
  EXPECT_EQ(slider().max(), 1.0f);
  EXPECT_EQ(label().text(), "");
}

TEST_F(EngineWidgetTest, LabelKeepsTextExactlyWithMarkupAndBlanks) {
  // Ends in a blank and contains a tag on purpose: trimming or stripping markup would change it.
  const std::string text = "Remote <color=#FF0000>7</color> Model 1 Selected ";
  label().set_text(text);
  EXPECT_EQ(label().text(), text);
}

struct SliderCase {
  const char* name;
  // May contain its own expectations, as the rows for refused calls do.
  std::function<void(Slider&)> act;
  float min, max, value;
};

class EngineSliderTest : public EngineWidgetTest,
                         public ::testing::WithParamInterface<SliderCase> {};

TEST_P(EngineSliderTest, ValueStaysWithinTheRange) {
  GetParam().act(slider());
  EXPECT_EQ(slider().min(), GetParam().min);
  EXPECT_EQ(slider().max(), GetParam().max);
  // Exact comparison of floats is fine here, since the result is either the number passed in or
  // one of the limits.
  EXPECT_EQ(slider().value(), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, EngineSliderTest,
    ::testing::Values(SliderCase{"Inside", [](Slider& s) { s.set_value(0.4f); }, 0, 1, 0.4f},
                      SliderCase{"AboveMax", [](Slider& s) { s.set_value(3); }, 0, 1, 1},
                      SliderCase{"BelowMin", [](Slider& s) { s.set_value(-3); }, 0, 1, 0},
                      SliderCase{"RangeMovesValueUp", [](Slider& s) { s.set_range(2, 5); }, 2, 5,
                                 2},
                      SliderCase{"RangeMovesValueDown",
                                 [](Slider& s) {
                                   // The value 8 fits 0 to 10, then the narrower range 0 to 4
                                   // pulls it down to 4. Without the wider range first, 8 would
                                   // already have been cut to 1.
                                   s.set_range(0, 10);
                                   s.set_value(8);
                                   s.set_range(0, 4);
                                 },
                                 0, 4, 4},
                      SliderCase{"InvertedRangeRefused",
                                 [](Slider& s) {
                                   // Moves away from the default first, so the checks afterwards
                                   // show that the refused call left both value and range as they
                                   // were.
                                   s.set_value(0.5f);
                                   EXPECT_THROW(s.set_range(5, 2), std::invalid_argument);
                                 },
                                 0, 1, 0.5f},
                      SliderCase{"NanRefused",
                                 [](Slider& s) {
                                   s.set_value(0.5f);
                                   // NaN compares false with both limits, so comparing alone would
                                   // let it through; it has to be refused explicitly.
                                   EXPECT_THROW(s.set_value(std::nanf("")), std::invalid_argument);
                                 },
                                 0, 1, 0.5f}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

struct VersionCase {
  const char* name;
  std::function<void(RuntimeEngine&)> act;
  bool bumps;
};

class EngineVersionTest : public EngineWidgetTest,
                          public ::testing::WithParamInterface<VersionCase> {};

TEST_P(EngineVersionTest, BumpsOnVisibleChangesOnly) {
  // Read after SetUp has started the scene, so building it does not count as a change.
  const std::uint64_t before = engine_->state_version().current();
  GetParam().act(*engine_);
  // Asks whether the version moved, not by how much: an action such as a scene load may bump it
  // more than once.
  EXPECT_EQ(engine_->state_version().current() != before, GetParam().bumps);
}

SceneObject& named(RuntimeEngine& engine, std::string_view name) {
  return *engine.find_object(name);
}

// The outcome decides, not the call: showing what is shown, setting "" on an empty label, or
// setting -1 on a slider that clamps it to its present 0 must leave the version alone, so that
// waiters are not woken for nothing.
INSTANTIATE_TEST_SUITE_P(
    Engine, EngineVersionTest,
    ::testing::Values(
        VersionCase{"Hide", [](RuntimeEngine& e) { named(e, "panel").set_shown(false); }, true},
        VersionCase{"ShowShown", [](RuntimeEngine& e) { named(e, "panel").set_shown(true); },
                    false},
        VersionCase{"NewText", [](RuntimeEngine& e) { named(e, "label").label()->set_text("x"); },
                    true},
        VersionCase{"SameText", [](RuntimeEngine& e) { named(e, "label").label()->set_text(""); },
                    false},
        VersionCase{"NewValue",
                    [](RuntimeEngine& e) { named(e, "slider").slider()->set_value(0.5f); }, true},
        VersionCase{"ClampedToSame",
                    [](RuntimeEngine& e) { named(e, "slider").slider()->set_value(-1); }, false},
        VersionCase{"Highlight",
                    [](RuntimeEngine& e) { named(e, "panel").highlight()->set_enabled(true); },
                    true},
        VersionCase{"AddChild", [](RuntimeEngine& e) { e.scene_root().add_child("new"); }, true},
        VersionCase{"Vibrate", [](RuntimeEngine& e) { e.device().vibrate(); }, true},
        VersionCase{"Quit", [](RuntimeEngine& e) { e.device().quit(); }, true},
        VersionCase{"SceneLoad",
                    [](RuntimeEngine& e) {
                      // This only requests the load; the scene is replaced at the end of the
                      // frame, hence the run_frame() after it. PlainFrame shows that a frame by
                      // itself does not bump.
                      e.load_scene("one");
                      e.run_frame();
                    },
                    true},
        VersionCase{"PlainFrame", [](RuntimeEngine& e) { e.run_frame(); }, false}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace tvremote::engine_test
