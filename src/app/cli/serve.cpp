#include <unistd.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "app/ad_overlays.hpp"
#include "app/app_overlays.hpp"
#include "app/app_runtime.hpp"
#include "app/cli/commands.hpp"
#include "app/config/config.hpp"
#include "app/data/app_data.hpp"
#include "app/data/data_dir.hpp"
#include "app/data/private_file.hpp"
#include "app/data/running_app.hpp"
#include "app/data/token_file.hpp"
#include "app/gateway/engine_gateway.hpp"
#include "app/gateway/server_waiter.hpp"
#include "app/key_sender.hpp"
#include "app/lirc/ir_receiver.hpp"
#include "app/lirc/lircd_socket.hpp"
#include "app/mqtt/mqtt_door.hpp"
#include "app/scenes/app_scenes.hpp"
#include "app/stop_signals.hpp"
#include "runtime/emitters/emitter_setting.hpp"
#include "runtime/engine/clock.hpp"
#include "screens/stored_keys.hpp"
#include "web/access_token.hpp"
#include "web/server/web_server.hpp"

namespace tvremote {
namespace {

constexpr int kCannotStart = 1;
// How long the pages get to learn that the app quit before the server goes.
constexpr std::chrono::seconds kQuitNoticeWait{2};
constexpr std::chrono::seconds kToastDrainWait{2};

struct ServeOptions {
  std::optional<std::filesystem::path> config_file;
  std::optional<std::filesystem::path> data_dir;
  std::optional<std::string> listen;
  std::optional<std::string> ir;
  std::optional<std::string> scene;
  std::optional<std::filesystem::path> lircd_socket;
  std::optional<std::string> ir_receive;
  std::optional<std::string> mqtt;
  bool frame_locked = false;
};

// The configuration file's values, then the command line's over them.
Expected<AppConfig> settle_config(const ServeOptions& options) {
  Expected<AppConfig> config =
      options.config_file ? load_config(*options.config_file) : Expected<AppConfig>(AppConfig{});
  if (!config) return config;
  AppConfig settled = *config;
  if (options.data_dir) settled.data_dir = *options.data_dir;
  if (options.listen) {
    const Expected<ListenAddress> listen = parse_listen_address(*options.listen);
    if (!listen) return Error{"--listen: " + listen.error()};
    settled.listen = *listen;
  }
  if (options.ir) {
    const Expected<EmitterSetting> ir = parse_emitter_setting(*options.ir);
    if (!ir) return Error{"--ir: " + ir.error()};
    settled.ir = *ir;
  }
  if (options.mqtt) {
    const Expected<MqttBroker> broker = parse_mqtt_url(*options.mqtt);
    if (!broker) return Error{"--mqtt: " + broker.error()};
    settled.mqtt.broker = *broker;
  }
  if (options.scene) {
    settled.scenes.start_scene = *options.scene;
    const Expected<SceneValues> scenes = validate_scene_values(settled.scenes);
    if (!scenes) return Error{"--scene: " + scenes.error()};
  }
  return settled;
}

// The app launches when its page is first opened, so that a person sees it from its loading
// screen on; a stop signal before that ends the wait too. The main thread serves while it waits.
class LaunchGate {
 public:
  // Any thread.
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    if (waiter_ != nullptr) waiter_->wake();
  }
  // Main thread.
  void wait(MainWaiter& waiter) {
    std::unique_lock lock(mutex_);
    waiter_ = &waiter;
    while (!open_) {
      lock.unlock();
      waiter.wait(std::nullopt);
      lock.lock();
    }
    waiter_ = nullptr;
  }

 private:
  std::mutex mutex_;
  bool open_ = false;
  MainWaiter* waiter_ = nullptr;  // while a wait runs
};

// A stop signal may come before the engine runs; it then ends the run as soon as it starts.
// It also ends any wait of the store for another process's lock, which would hold the loop.
class StopRequest {
 public:
  explicit StopRequest(LaunchGate& launch) : launch_(launch) {}
  void request() {
    requested_ = true;
    source_.request_stop();
    if (RuntimeEngine* engine = engine_.load()) engine->stop();
    launch_.open();
  }
  bool requested() const { return requested_; }
  std::stop_token token() const { return source_.get_token(); }
  void attach(RuntimeEngine& engine) {
    engine_ = &engine;
    if (requested_) engine.stop();
  }
  void detach() { engine_ = nullptr; }

 private:
  LaunchGate& launch_;
  std::atomic<bool> requested_{false};
  std::atomic<RuntimeEngine*> engine_{nullptr};
  std::stop_source source_;
};

int fail_to_start(const std::string& why) {
  std::cerr << "tvremote: " << why << '\n';
  return kCannotStart;
}

// Stores the model as the model screen's buttons do.
UseModelReply store_model(KeyValueStore& store, int model) {
  try {
    kModelSelectByUser.write(store, model);
  } catch (const StoreError& error) {
    return UseModelReply{false, error.what(), 0};
  }
  return UseModelReply{true, {}, 0};
}

// Where the emitter sends, for the state that doors report; set once, as the runtime is made.
struct EmitterFacts {
  std::string description = "none";
  bool can_send = false;
};

// Main thread: what the remote is set to.
RemoteState read_remote_state(KeyValueStore& store, const EmitterFacts& emitter) {
  RemoteState state;
  try {
    state.model = kModelSelectByUser.read(store);
    state.remote = kRemoteNumberSelectedByUser.read(store);
  } catch (const StoreError&) {
    // The defaults stand in; the page shows the store's trouble.
  }
  state.emitter = emitter.description;
  state.can_send = emitter.can_send;
  return state;
}

// The MQTT door's settings as the run settles them: the node's id, the password from its file
// and, when the page is reachable from other machines, its address for Home Assistant.
Expected<MqttDoorOptions> mqtt_options(const AppConfig& config,
                                       const std::filesystem::path& data_dir,
                                       const std::string& page_url) {
  MqttDoorOptions options;
  options.settings = config.mqtt;
  if (config.mqtt.node_id.empty()) {
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    options.node_id = default_node_id(host, std::filesystem::absolute(data_dir));
  } else {
    options.node_id = config.mqtt.node_id;
  }
  if (config.mqtt.password_file) {
    const Expected<std::optional<std::string>> password =
        read_private_file(*config.mqtt.password_file);
    if (!password) return Error{"mqtt.password_file: " + password.error()};
    if (!password.value())
      return Error{"mqtt.password_file: " + config.mqtt.password_file->string() + " is missing"};
    std::string text = **password;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    options.password = std::move(text);
  }
  const std::string& host = config.listen.host;
  if (host != "localhost" && host != "::1" && !host.starts_with("127."))
    options.page_url = page_url.substr(0, page_url.find("?token="));
  return options;
}

// Each signal the receiver hears goes to the monitor on the main thread, and to the MQTT door
// when there is one.
Expected<std::unique_ptr<IrReceiver>> start_receiver(const std::string& setting_text,
                                                     AppRuntime& runtime, MqttDoor* mqtt) {
  const Expected<ReceiverSetting> setting = parse_receiver_setting(setting_text);
  if (!setting) return Error{"--ir-receive: " + setting.error()};
  Expected<std::unique_ptr<ReceiveSource>> source = open_receive_source(*setting, runtime.log());
  if (!source) return Error{"--ir-receive: " + source.error()};
  return std::make_unique<IrReceiver>(
      std::move(source.value()), [&runtime, mqtt](RecordedSignal heard) {
        if (mqtt != nullptr) mqtt->heard(IrSignal{heard.carrier_hz, heard.durations, {}});
        runtime.engine().post([&runtime, heard = std::move(heard)] {
          SignalRecord record;
          record.time = std::chrono::system_clock::now();
          record.signal = IrSignal{heard.carrier_hz, heard.durations, {}};
          record.received = true;
          runtime.signals().record(std::move(record));
        });
      });
}

int serve(const ServeOptions& options) {
  LaunchGate launch;
  StopRequest stop(launch);
  // First, before any thread exists, so that every thread keeps the signals blocked.
  StopSignals signals([&stop] { stop.request(); });

  const Expected<AppConfig> config = settle_config(options);
  if (!config) return fail_to_start(config.error());
  const Expected<AppData> data = open_app_data(config->data_dir, stop.token());
  if (!data) return fail_to_start(data.error());
  const Expected<std::filesystem::path> data_dir = locate_data_dir(config->data_dir);
  if (!data_dir) return fail_to_start(data_dir.error());
  Expected<AccessToken> token = kept_token(*data_dir);
  if (!token) return fail_to_start(token.error());
  AppScenes scenes = make_app_scenes(config->scenes);

  RealClock clock;
  EmitterFacts emitter_facts;
  AppRuntime runtime(
      AppRuntimeOptions{.store = data->store.get(),
                        .clock = &clock,
                        .scenes = std::move(scenes.registry),
                        .make_emitter =
                            [ir = config->ir, &emitter_facts](Log& log) {
                              std::unique_ptr<IrEmitter> made = make_emitter(ir, log);
                              if (made) emitter_facts = EmitterFacts{made->description(), true};
                              return made;
                            },
                        .log_sink = nullptr,
                        .http = HttpAccess::Curl,
                        .sim = config->sim,
                        .make_ad_networks = nullptr,
                        .store_sim = config->store_sim});
  RuntimeEngine& engine = runtime.engine();

  // Before the gateway, whose snapshots show the door's state, and gone after it.
  std::unique_ptr<MqttDoor> mqtt;
  EngineGateway gateway(
      engine, runtime.toasts(), runtime.log(), kMainThreadAnswerTimeout, app_overlay_hooks(runtime),
      [&runtime, store = data->store.get()](const SendRequest& request) {
        return send_catalogue_key(*store, runtime.signals(), request);
      },
      [&runtime] { return runtime.signals().events(); },
      [store = data->store.get()](int model) { return store_model(*store, model); },
      [store = data->store.get(), &emitter_facts] {
        return read_remote_state(*store, emitter_facts);
      },
      [&mqtt] { return mqtt ? "{\"mqtt\":" + mqtt->status_json() + "}" : std::string(); });
  WebServerOptions web_options;
  web_options.on_first_visit = [&launch] { launch.open(); };
  web_options.run_by_caller = true;
  const std::string token_text = token->value();
  Expected<std::unique_ptr<WebServer>> server =
      WebServer::start(gateway, config->listen, *std::move(token), web_options);
  if (!server) return fail_to_start(server.error());
  std::unique_ptr<LircdSocket> lircd;
  if (options.lircd_socket) {
    // A LIRC client's first command launches the app as a first visit of its page does.
    Expected<std::unique_ptr<LircdSocket>> opened = LircdSocket::start(
        gateway, *options.lircd_socket, LircdSocketOptions{[&launch] { launch.open(); }});
    if (!opened) return fail_to_start(opened.error());
    lircd = std::move(opened.value());
  }
  if (config->mqtt.broker) {
    Expected<MqttDoorOptions> mqtt_settings =
        mqtt_options(*config, *data_dir, server.value()->page_url());
    if (!mqtt_settings) return fail_to_start(mqtt_settings.error());
    // The home-automation host is there from the start: the app launches once it is reached.
    mqtt_settings.value().on_first_connection = [&launch] { launch.open(); };
    mqtt_settings.value().on_link_change = [&engine] { engine.state_version().bump(); };
    Expected<std::unique_ptr<MqttDoor>> opened =
        MqttDoor::start(gateway, runtime.log(), std::move(mqtt_settings.value()));
    if (!opened) return fail_to_start(opened.error());
    mqtt = std::move(opened.value());
  }
  std::unique_ptr<IrReceiver> receiver;
  if (options.ir_receive) {
    Expected<std::unique_ptr<IrReceiver>> started =
        start_receiver(*options.ir_receive, runtime, mqtt.get());
    if (!started) return fail_to_start(started.error());
    receiver = std::move(started.value());
  }
  // The one place the token appears, besides the private runtime file through which
  // `tvremote send` reaches this app.
  const std::string page_url = server.value()->page_url();
  std::cout << "tvremote: open " << page_url << std::endl;
  const Expected<bool> published = publish_running_app(
      *data_dir, RunningApp{::getpid(), page_url.substr(0, page_url.find("/?token=")), token_text});
  if (!published) runtime.log().error("tvremote send cannot reach this app: " + published.error());

  ServerWaiter serving(*server.value());
  stop.attach(engine);
  launch.wait(serving);
  int status = 0;
  if (!stop.requested()) {
    // Calls that came in the meantime wait in the engine's queue for its first frame.
    if (options.frame_locked) engine.lock_frames_to_slots();
    engine.start(scenes.first_scene);
    const MainWaiterInUse waiting(engine, serving);
    status = engine.run();
  }
  stop.detach();

  gateway.finish();
  if (engine.quit_requested()) server.value()->wait_until_pages_told_quit(kQuitNoticeWait);
  server.value()->stop();
  if (lircd) lircd->stop();
  // Before the engine and the door go: the receiver's thread posts to both.
  if (receiver) receiver->stop();
  if (mqtt) mqtt->stop();
  // Nothing may reach the engine once it is gone: no transfer result, no toast.
  runtime.end_transfers();
  runtime.java().ui_thread().wait_idle(kToastDrainWait);
  withdraw_running_app(*data_dir);
  return status;
}

// The options before a subcommand are the app's own. Dropping them would let `tvremote
// --data-dir D prefs` list the default directory as if it were D, so they stop the command.
void refuse_serve_options(const CLI::App& command,
                          const std::vector<const CLI::Option*>& serve_only) {
  for (const CLI::Option* option : serve_only) {
    if (option->count() == 0) continue;
    // Every one has a single long name; get_name() is empty for a hidden option.
    const std::string name = "--" + option->get_lnames().front();
    const std::string& command_name = command.get_name();
    std::string message;
    if (command.get_option_no_throw(name) != nullptr) {
      std::string example = "tvremote " + command_name;
      if (!command.get_options([](const CLI::Option* own) { return own->get_positional(); })
               .empty())
        example += " ...";
      example += " " + name;
      for (const std::string& value : option->results()) example += " " + value;
      message = name + " goes after the command: " + example;
    } else {
      message = name + " is for starting the app; " + command_name + " does not take it";
    }
    throw CLI::ExtrasError(message, CLI::ExitCodes::ExtrasError);
  }
}

}  // namespace

void add_serve_options(CLI::App& app, CommandRunner& run) {
  auto options = std::make_shared<ServeOptions>();
  const std::vector<const CLI::Option*> serve_only{
      app.add_option("--config", options->config_file,
                     "TOML configuration file; every key is optional (see "
                     "config/tvremote.example.toml)"),
      app.add_option("--data-dir", options->data_dir, kDataDirOptionHelp),
      app.add_option("--listen", options->listen,
                     "Address of the web page, HOST:PORT (default 127.0.0.1:8080; port 0: any "
                     "free port)"),
      app.add_option("--ir", options->ir, kIrOptionHelp),
      app.add_option("--lircd-socket", options->lircd_socket,
                     "Also answer LIRC clients (irsend and the like) on this UNIX socket, "
                     "mode 0600; off by default"),
      app.add_option("--ir-receive", options->ir_receive,
                     "Where the TV's own remote is heard: lirc, lirc:DEVICE or file:PATH (a "
                     "recording of ir-ctl --receive or mode2, read as it grows); off by default"),
      app.add_option("--mqtt", options->mqtt,
                     "Also take commands from an MQTT broker and report to it, with Home "
                     "Assistant discovery: mqtt://HOST[:PORT] or mqtts://HOST[:PORT]; the rest "
                     "is set in the configuration's [mqtt] table; off by default"),
      app.add_option("--scene", options->scene,
                     "Scene the loading screen leads to instead of its own choice, e.g. ad_lab "
                     "(the ad lab, where each ad network can be tried by hand)"),
      // Hidden: the benchmarks compare the event-driven loop with a frame-locked one.
      app.add_flag("--frame-locked", options->frame_locked,
                   "Run a frame at every 60 Hz slot and take work only then")
          ->group(""),
  };
  // Runs after the chosen subcommand's own callback, before anything is run.
  app.callback([&app, &run, options, serve_only] {
    const std::vector<CLI::App*> chosen = app.get_subcommands();
    if (chosen.empty()) {
      run = [options] { return serve(*options); };
      return;
    }
    refuse_serve_options(*chosen.front(), serve_only);
  });
}

}  // namespace tvremote
