#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/app_runtime.hpp"
#include "app/cli/commands.hpp"
#include "app/cli/launch_gate.hpp"
#include "app/config/config.hpp"
#include "app/data/app_data.hpp"
#include "app/gateway/engine_gateway.hpp"
#include "app/key_learner.hpp"
#include "app/lirc/ir_receiver.hpp"
#include "app/lirc/lircd_socket.hpp"
#include "app/mqtt/mqtt_door.hpp"
#include "app/stop_signals.hpp"
#include "platform/expected.hpp"
#include "runtime/engine/clock.hpp"
#include "runtime/os/network_identity.hpp"
#include "web/server/web_server.hpp"

namespace tvremote {

// The app as `tvremote` serves it: its parts are the members below, started in the order they
// are declared, each from those above it, and destroyed in the reverse order, which is the
// shutdown: the doors close before the gateway they reach, and the gateway goes before the
// runtime it drives. A door is one member and one step of start().
class ServedApp {
 public:
  // Starts every part; an Error says why the first that could not start did not. The main
  // thread's, before any other thread exists.
  static Expected<std::unique_ptr<ServedApp>> start(ServeOptions options);
  ~ServedApp();
  ServedApp(const ServedApp&) = delete;
  ServedApp& operator=(const ServedApp&) = delete;

  // Main thread: waits for the first visit, runs the app until it quits or a stop signal comes,
  // then answers what was asked of it meanwhile and tells the pages that it quit. The exit
  // status.
  int run();

 private:
  // The runtime is let finish what its other threads do before it goes: once it is gone,
  // nothing may reach the engine, no transfer's result and no toast.
  struct EndRuntime {
    void operator()(AppRuntime* runtime) const;
  };

  explicit ServedApp(ServeOptions options);
  Expected<void> open_data();
  Expected<void> start_runtime();
  Expected<void> start_server();
  Expected<void> open_lircd_socket();
  Expected<void> open_mqtt_door();
  Expected<void> start_receiver();
  Expected<void> announce();

  const ServeOptions options_;
  LaunchGate launch_;
  StopRequest stop_{launch_};
  // First of the threads, so that every later one keeps the signals blocked.
  StopSignals signals_{[this] { stop_.request(); }};
  AppConfig config_;
  std::optional<AppData> data_;
  std::filesystem::path data_dir_;
  std::optional<AccessToken> token_;
  // The learned keys, which the gateway sends and the receiver's presses add to.
  std::unique_ptr<KeyLearner> learner_;
  std::string first_scene_;
  RealClock clock_;
  // Which emitter the runtime made, for the page; set as the runtime starts.
  EmitterState emitter_state_;
  // The machine's name and addresses, read once, for the Host check and the phone addresses.
  NetworkIdentity identity_;
  std::unique_ptr<AppRuntime, EndRuntime> runtime_;
  std::unique_ptr<EngineGateway> gateway_;
  std::unique_ptr<WebServer> server_;
  // The doors beside the page, each when asked for.
  std::unique_ptr<LircdSocket> lircd_;
  std::unique_ptr<MqttDoor> mqtt_;
  // After the doors: its thread hands what it hears to them.
  std::unique_ptr<IrReceiver> receiver_;
  // Last: `tvremote send` finds the app only while all of it runs.
  bool announced_ = false;
};

}  // namespace tvremote
