#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ads/app_open_ad_helper.hpp"
#include "ads/game_constants.hpp"
#include "ads/google_admob_ad_my.hpp"
#include "fakes/fake_ad_networks.hpp"
#include "fakes/memory_store.hpp"
#include "fakes/virtual_time.hpp"
#include "platform/singleton.hpp"
#include "runtime/engine/engine_test_support.hpp"
#include "runtime/engine/runtime_engine.hpp"
#include "runtime/java/java_bridge_registry.hpp"
#include "runtime/sim/engine_sim_host.hpp"

namespace tvremote::bridge_test {

using engine_test::Events;
using engine_test::RecordingLog;

// How the scripted plugin answers.
struct PluginScript {
  bool send_result = true;
  bool send_throws = false;
  bool constructor_throws = false;
};

// An engine on a virtual clock with an in-memory store and a Java bridge of scripted classes.
// Everything the bridge does outside goes into one list, so a test asserts the order of
// vibration, Java calls and ad requests in one expectation.
class BridgeRig {
 public:
  // The engine's player class, whose current activity is a plain object of class
  // "test.Activity", or null.
  void add_player_class(bool with_activity = true) {
    StandInClass& player = java_.register_class("com.ombra.player.OmbraPlayer");
    JavaRef activity = with_activity ? std::make_shared<StandInObject>("test.Activity") : nullptr;
    player.add_static_field("currentActivity", [activity] { return JavaValue(activity); });
  }

  // com.custom.ombraplugin.PluginInstance, recording each call as "Member(arguments)".
  void add_scripted_plugin() {
    StandInClass& plugin = java_.register_class("com.custom.ombraplugin.PluginInstance");
    plugin.set_constructor({{}, [this](const JavaArgs&) {
                              if (script.constructor_throws) {
                                throw JavaException("java.lang.UnsatisfiedLinkError: no IR");
                              }
                              note("new PluginInstance");
                              return JavaValue(make_plugin_object());
                            }});
    plugin.add_static_method("receiveOmbraActivity",
                             {{JavaType::Object}, [this](const JavaArgs& a) {
                                note("receiveOmbraActivity(" + java_type_name(a[0]) + ")");
                                return JavaValue{};
                              }});
  }

  // Starts on the scene "bridge": the object "services" with the ad manager (on scripted ad
  // networks, with the flags of a release build) and what `add` puts on it, created and
  // started at once; then runs the first frame.
  void start(const std::function<void(SceneObject& services)>& add) {
    scenes_.emplace("bridge", [add](SceneObject& root) {
      SceneObject& services = root.add_child("services");
      GameConstantsFlags release;
      release.isTesting = false;
      release.isTestAdEnabled = false;
      services.add_component<GameConstants>(release);
      services.add_component<AppOpenAdHelper>(std::string(kTestAppOpenUnit));
      services.add_component<GoogleAdmobAdMy>();
      add(services);
    });
    scenes_.emplace("other", [](SceneObject&) {});
    engine_ =
        std::make_unique<RuntimeEngine>(EngineServices{.store = &store,
                                                       .log = &log,
                                                       .http = nullptr,
                                                       .java = java(),
                                                       .json = nullptr,
                                                       .admob = &ads_.admob(),
                                                       .audience_network = &ads_.audience_network(),
                                                       .ironsource = &ads_.ironsource()},
                                        clock_, scenes_);
    host_.attach(engine_.get());
    engine_->start("bridge");
    frame();
    checked_instance<GoogleAdmobAdMy>().set_request_listener([this](const AdRequest& request) {
      note("interstitial(" + std::to_string(request.type) + ")");
    });
  }

  // Runs `task` the way the engine runs app code, so an escaping exception is logged.
  void run_on_main_thread(std::function<void()> task) {
    engine_->post(std::move(task));
    frame();
  }
  void frame() { run_frame_after(*engine_, clock_, kFrameSeconds); }
  RuntimeEngine& engine() { return *engine_; }

  // The events so far; a vibration since the last event is added first.
  Events take_events() {
    note_vibrations();
    return std::exchange(events_, {});
  }
  void note(std::string event) {
    note_vibrations();
    events_.push_back(std::move(event));
  }

  // Another bridge for the engine instead of the scripted one; set before start.
  void use_java(JavaBridge& java) { other_java_ = &java; }

  PluginScript script;
  MemoryStore store;
  RecordingLog log;

 private:
  JavaBridge* java() { return other_java_ != nullptr ? other_java_ : &java_; }

  void note_vibrations() {
    for (; vibrations_seen_ < engine_->vibration_count(); ++vibrations_seen_) {
      events_.push_back("vibrate");
    }
  }

  JavaRef make_plugin_object() {
    auto object = std::make_shared<StandInObject>("com.custom.ombraplugin.PluginInstance");
    object->add_method("initializeTheIrManagerOmbra", {{}, [this](const JavaArgs&) {
                                                         note("initializeTheIrManagerOmbra()");
                                                         return JavaValue{};
                                                       }});
    object->add_method("sendTheIrSignal",
                       {{JavaType::String}, [this](const JavaArgs& a) {
                          note("sendTheIrSignal(" + std::get<std::string>(a[0]) + ")");
                          if (script.send_throws)
                            throw JavaException("java.lang.IllegalStateException: IR busy");
                          return JavaValue(script.send_result);
                        }});
    object->add_method("Toast", {{JavaType::String}, [this](const JavaArgs& a) {
                                   note("Toast(" + std::get<std::string>(a[0]) + ")");
                                   return JavaValue{};
                                 }});
    object->add_method(
        "Add", {{JavaType::Int, JavaType::Int}, [this](const JavaArgs& a) {
                  note("Add(" + std::to_string(std::get<std::int32_t>(a[0])) + ", " +
                       std::to_string(std::get<std::int32_t>(a[1])) + ")");
                  return JavaValue(std::get<std::int32_t>(a[0]) + std::get<std::int32_t>(a[1]));
                }});
    return object;
  }

  VirtualClock clock_;
  EngineSimHost host_;
  FakeAdNetworks ads_{host_};
  SceneRegistry scenes_;
  RuntimeJavaBridge java_;
  JavaBridge* other_java_ = nullptr;
  std::unique_ptr<RuntimeEngine> engine_;
  Events events_;
  std::uint64_t vibrations_seen_ = 0;
};

}  // namespace tvremote::bridge_test
