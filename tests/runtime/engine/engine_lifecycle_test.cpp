/*
 * Pins down the order in which the engine builds, creates, starts, steps, pauses and destroys
 * objects, and what survives a change of scene. Recorder components write "label:step" into one
 * shared event list, and the tests compare it with the exact sequence expected. Requests such as
 * loading a scene, destroying an object or pausing take effect when a frame runs, so tests make
 * the request, check that nothing has happened yet where that matters, and then run a frame. The
 * last tests follow a static Instance pointer that outlasts a single engine.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_test_support.hpp"

namespace tvremote::engine_test {
namespace {

using ::testing::ElementsAre;

class EngineLifecycleTest : public EngineTest {
 protected:
  // Returns the recorder so that a test can hang its own action on a step, such as at_start or
  // at_frame.
  Recorder& record_on(SceneObject& object, std::string label) {
    return object.add_component<Recorder>(std::move(label), events_);
  }
};

TEST_F(EngineLifecycleTest, BuildsThenCreatesInCreationOrderThenStartsBeforeFirstFrame) {
  add_scene("first", [this](SceneObject& root) {
    events_.push_back("build begins");
    SceneObject& a = root.add_child("a");
    record_on(a, "a1");
    record_on(a, "a2");
    record_on(root.add_child("b"), "b");
    events_.push_back("build ends");
  });
  start("first");
  // No component is created until the builder has returned, and none is started until all are
  // created. A create step can therefore count on the whole scene being built, and a start step on
  // the others having been created.
  EXPECT_THAT(take_events(), ElementsAre("build begins", "build ends", "a1:create", "a2:create",
                                         "b:create", "a1:start", "a2:start", "b:start"));
  frame();
  EXPECT_THAT(take_events(), ElementsAre("a1:frame", "a2:frame", "b:frame"));
}

TEST_F(EngineLifecycleTest, SceneLoadEndsTheOldSceneAtTheEndOfTheFrame) {
  add_scene("one", [this](SceneObject& root) { record_on(root.add_child("x"), "one"); });
  add_scene("two", [this](SceneObject& root) { record_on(root.add_child("x"), "two"); });
  RuntimeEngine& engine = start("one");
  frame();
  // Copied now because the object is gone after the load; the new scene has another object of the
  // same name.
  const ObjectId first_id = engine.find_object("x")->id();
  take_events();

  engine.load_scene("two");
  // The load is only requested so far, and the old scene still gets one more frame.
  EXPECT_EQ(engine.scene_name(), "one");
  frame();
  // The swap takes place within one frame: the old scene is destroyed before the new one is
  // created and started. The new scene's first frame step waits for the next frame.
  EXPECT_THAT(take_events(), ElementsAre("one:frame", "one:destroy", "two:create", "two:start"));
  EXPECT_EQ(engine.scene_name(), "two");
  frame();
  EXPECT_THAT(take_events(), ElementsAre("two:frame"));
  EXPECT_GT(engine.find_object("x")->id(), first_id) << "ids are never reused";
}

TEST_F(EngineLifecycleTest, KeptObjectsOutliveSceneLoadsAndEndWithTheRun) {
  add_scene("one", [this](SceneObject& root) {
    SceneObject& keeper = root.add_child("keeper");
    keeper.add_child("keeper child");
    Recorder& kept = record_on(keeper, "kept");
    // Keeping happens in the start step here, when the object is already live, and takes its
    // children along.
    kept.at_start = [&keeper] { keeper.keep_across_scenes(); };
    record_on(root.add_child("local"), "local");
  });
  // Gives the second scene an object of the same name, to show which of the two a lookup prefers.
  add_scene("two", [](SceneObject& root) { root.add_child("keeper"); });
  RuntimeEngine& engine = start("one");
  frame();
  // This reference is used across the scene load, which is valid only because a kept object is not
  // destroyed by it.
  SceneObject& keeper = *engine.find_object("keeper");
  EXPECT_TRUE(keeper.kept_across_scenes());
  EXPECT_TRUE(engine.find_object("keeper child")->kept_across_scenes());
  // A kept object has left the scene's tree and is a root of its own.
  EXPECT_EQ(keeper.parent(), nullptr);
  take_events();

  engine.load_scene("two");
  frame();
  // The scene's objects are stepped before the kept ones, so "local" comes first although "keeper"
  // was added before it.
  EXPECT_THAT(take_events(), ElementsAre("local:frame", "kept:frame", "local:destroy"));
  frame();
  EXPECT_THAT(take_events(), ElementsAre("kept:frame"));
  EXPECT_NE(engine.find_object("keeper"), &keeper) << "the scene's own object is found first";
  EXPECT_EQ(engine.find_object("keeper child"), keeper.children().front());

  end_run();
  EXPECT_THAT(take_events(), ElementsAre("kept:destroy"));
}

TEST_F(EngineLifecycleTest, ComponentAddedToALiveSceneIsCreatedAtOnceAndStartsNextFrame) {
  add_scene("one", [this](SceneObject& root) {
    Recorder& spawner = record_on(root.add_child("spawner"), "spawner");
    spawner.at_frame = [this, &root, &spawner] {
      // The scene is already running, so the create step follows at once, in the middle of the
      // frame. The start step waits for the beginning of the next frame, and the first frame step
      // comes after it.
      record_on(root.add_child("late"), "late");
      spawner.at_frame = nullptr;
    };
  });
  start("one");
  take_events();
  frame();
  EXPECT_THAT(take_events(), ElementsAre("spawner:frame", "late:create"));
  frame();
  EXPECT_THAT(take_events(), ElementsAre("late:start", "spawner:frame", "late:frame"));
}

TEST_F(EngineLifecycleTest, FrameStepsNeedVisibilityButCreationAndStartDoNot) {
  SceneObject* panel = nullptr;
  add_scene("one", [&](SceneObject& root) {
    panel = &root.add_child("panel", ObjectKind::Panel);
    panel->set_shown(false);
    record_on(panel->add_child("inner"), "inner");
  });
  RuntimeEngine& engine = start("one");
  frame();
  EXPECT_THAT(take_events(), ElementsAre("inner:create", "inner:start"));
  SceneObject& inner = *engine.find_object("inner");
  // shown() is the object's own flag, while visible() also needs its ancestors shown. Hiding the
  // panel therefore stops the inner frame steps without touching the inner object's flag.
  EXPECT_TRUE(inner.shown());
  EXPECT_FALSE(inner.visible());

  panel->set_shown(true);
  frame();
  EXPECT_THAT(take_events(), ElementsAre("inner:frame"));
}

TEST_F(EngineLifecycleTest, DestroyedObjectEndsWithItsChildrenAtTheEndOfTheFrame) {
  add_scene("one", [this](SceneObject& root) {
    SceneObject& doomed = root.add_child("doomed");
    record_on(doomed, "parent");
    record_on(doomed.add_child("child"), "child");
  });
  RuntimeEngine& engine = start("one");
  frame();
  take_events();

  // Only marks the object. It and its child still get the frame's steps, and then the child ends
  // before its parent, so a parent can still be relied on while its children are destroyed.
  engine.find_object("doomed")->destroy();
  frame();
  EXPECT_THAT(take_events(),
              ElementsAre("parent:frame", "child:frame", "child:destroy", "parent:destroy"));
  EXPECT_EQ(engine.find_object("doomed"), nullptr);
  EXPECT_EQ(engine.find_object("child"), nullptr);
}

TEST_F(EngineLifecycleTest, PauseReachesSceneAndKeptComponentsOncePerChange) {
  add_scene("one", [this](SceneObject& root) {
    SceneObject& kept = root.add_child("kept");
    record_on(kept, "kept");
    kept.keep_across_scenes();
    record_on(root.add_child("local"), "local");
  });
  RuntimeEngine& engine = start("one");
  take_events();

  engine.set_paused(true);
  // Repeats the present state, so it must cause no second round of pause steps.
  engine.set_paused(true);
  engine.set_paused(false);
  EXPECT_TRUE(take_events().empty()) << "pause is posted, not run on the caller's thread";
  frame();
  // Both changes are delivered in the order requested, ahead of the frame steps, and each goes to
  // the scene's components before the kept ones.
  EXPECT_THAT(take_events(),
              ElementsAre("local:pause(true)", "kept:pause(true)", "local:pause(false)",
                          "kept:pause(false)", "local:frame", "kept:frame"));
}

TEST_F(EngineLifecycleTest, AFailedBuildLeavesAnEmptySceneWhoseComponentsNeverRun) {
  add_scene("one", [&](SceneObject& root) {
    record_on(root.add_child("half"), "half");
    SceneObject& kept = root.add_child("kept");
    record_on(kept, "kept");
    // Leaves the scene's tree before the throw, so clearing the tree alone would miss it; a failed
    // build has to discard kept objects too.
    kept.keep_across_scenes();
    throw std::runtime_error("boom");
  });
  RuntimeEngine& engine = start("one");
  frames(2);
  // The destroy events are the only ones: nothing was created, started or stepped, even over two
  // frames.
  EXPECT_THAT(take_events(), ElementsAre("kept:destroy", "half:destroy"));
  // The scene still counts as the current one, just without the objects its builder had added.
  EXPECT_EQ(engine.scene_name(), "one");
  EXPECT_EQ(engine.find_object("half"), nullptr);
  EXPECT_EQ(engine.find_object("kept"), nullptr);
}

TEST_F(EngineLifecycleTest, UnknownSceneIsLoggedAndIgnored) {
  add_scene("one", [this](SceneObject& root) { record_on(root, "root"); });
  RuntimeEngine& engine = start("one");
  frame();
  take_events();

  // In contrast to start(), an unknown name does not throw here. It ends up in the log and the
  // current scene goes on.
  engine.load_scene("nowhere");
  frame();
  EXPECT_THAT(take_events(), ElementsAre("root:frame"));
  EXPECT_EQ(engine.scene_name(), "one");
  EXPECT_TRUE(log_.has_error_containing("'nowhere'"));
}

TEST_F(EngineLifecycleTest, StartRefusesAnUnknownSceneAndASecondStart) {
  add_scene("one", [](SceneObject&) {});
  // Built directly instead of through the fixture's start(), so the test can call the engine's own
  // start() repeatedly and catch what it throws.
  RuntimeEngine engine(EngineServices{.log = &log_}, clock_, scenes_);
  EXPECT_THROW(engine.start("nowhere"), std::invalid_argument);
  // The refused start left the engine unstarted, so it has no frame to run; a valid start
  // afterwards still works.
  EXPECT_THROW(engine.run_frame(), std::logic_error);
  engine.start("one");
  EXPECT_THROW(engine.start("one"), std::logic_error);
}

TEST_F(EngineLifecycleTest, NamesAreUniqueWithinASceneButNotAmongKeptObjects) {
  add_scene("one", [](SceneObject& root) {
    root.add_child("panel").add_child("inside");
    // Names are unique across the whole scene, not just among siblings: the other "inside" sits
    // one level down, under "panel".
    EXPECT_THROW(root.add_child("inside"), std::invalid_argument);
    root.add_child("singleton").keep_across_scenes();
    root.add_child("singleton");  // the kept one has left the scene
  });
  RuntimeEngine& engine = start("one");
  // Building the scene again keeps a second "singleton" beside the one from the first build.
  engine.load_scene("one");
  frame();

  std::vector<bool> singletons_kept;
  engine.for_each_object([&](SceneObject& object) {
    if (object.name() == "singleton") singletons_kept.push_back(object.kept_across_scenes());
  });
  // The new scene's own object is walked first, then the two kept ones, one from each build. A
  // lookup by name therefore finds the one that is not kept.
  EXPECT_THAT(singletons_kept, ElementsAre(false, true, true));
  EXPECT_FALSE(engine.find_object("singleton")->kept_across_scenes());
}

TEST_F(EngineLifecycleTest, SceneRootCanNeitherBeKeptNorDestroyed) {
  add_scene("one", [](SceneObject&) {});
  RuntimeEngine& engine = start("one");
  EXPECT_THROW(engine.scene_root().keep_across_scenes(), std::logic_error);
  EXPECT_THROW(engine.scene_root().destroy(), std::logic_error);
  // The root carries the scene's name and can be found by it like other objects.
  EXPECT_EQ(engine.find_object("one"), &engine.scene_root());
}

TEST_F(EngineLifecycleTest, InstanceBelongsToTheFirstObjectAndIsClearedWithIt) {
  // Instance is static and shared by all tests in the process; a pointer left by an earlier one
  // would keep "first" from claiming it.
  ASSERT_EQ(Solo::Instance, nullptr);
  add_scene("one", [](SceneObject& root) {
    root.add_child("first").add_component<Solo>();
    root.add_child("second").add_component<Solo>();
  });
  add_scene("two", [](SceneObject&) {});
  RuntimeEngine& engine = start("one");
  // The first component to arrive holds the pointer; the second neither takes it over nor is
  // removed.
  EXPECT_EQ(Solo::Instance, engine.find_object("first")->components().front());
  ASSERT_NE(engine.find_object("second"), nullptr) << "a later object is not destroyed";

  engine.load_scene("two");
  frame();
  EXPECT_EQ(Solo::Instance, nullptr);
}

TEST_F(EngineLifecycleTest, KeptInstanceIsClearedWhenTheRunEnds) {
  add_scene("one", [](SceneObject& root) {
    SceneObject& holder = root.add_child("holder");
    holder.add_component<Solo>();
    holder.keep_across_scenes();
  });
  add_scene("two", [](SceneObject&) {});
  RuntimeEngine& engine = start("one");
  engine.load_scene("two");
  frame();
  // The scene that built the holder is gone, but the holder was kept, so its pointer must stay.
  EXPECT_NE(Solo::Instance, nullptr);

  // Kept objects end with the run. If the pointer were not cleared then, it would dangle into the
  // next engine.
  end_run();
  EXPECT_EQ(Solo::Instance, nullptr);
}

}  // namespace
}  // namespace tvremote::engine_test
