#include "app/cli/served_app.hpp"

#include <unistd.h>

#include <chrono>
#include <iostream>
#include <utility>

#include "app/ad_overlays.hpp"
#include "app/app_overlays.hpp"
#include "app/cli/app_settings.hpp"
#include "app/cli/mqtt_options.hpp"
#include "app/data/data_dir.hpp"
#include "app/data/running_app.hpp"
#include "app/data/token_file.hpp"
#include "app/gateway/server_waiter.hpp"
#include "app/key_sender.hpp"
#include "app/scenes/app_scenes.hpp"
#include "runtime/emitters/emitter_setting.hpp"
#include "screens/stored_keys.hpp"
#include "web/access_token.hpp"
#include "web/listen_address.hpp"
#include "web/phone_addresses.hpp"

namespace tvremote {
namespace {

// How long the clients get the answers the app owed them when it ended, before the server goes;
// short, so that the app stops at once whatever a client does.
constexpr std::chrono::milliseconds kLastAnswersWait{500};
// How long the pages get to learn that the app quit before the server goes.
constexpr std::chrono::seconds kQuitNoticeWait{2};
constexpr std::chrono::seconds kToastDrainWait{2};

// `--lircd-listen`: [HOST:]PORT, on loopback unless a host is named.
Expected<LircdTcpAddress> parse_lircd_listen(const std::string& text) {
  const bool port_alone = text.find(':') == std::string::npos;
  const Expected<ListenAddress> address =
      parse_listen_address(port_alone ? "127.0.0.1:" + text : text);
  if (!address) return Error{"--lircd-listen: " + address.error()};
  return LircdTcpAddress{address->host, address->port};
}

// Main thread: what the remote is set to.
RemoteState read_remote_state(KeyValueStore& store, const EmitterState& emitter) {
  RemoteState state;
  try {
    state.model = kModelSelectByUser.read(store);
    state.remote = kRemoteNumberSelectedByUser.read(store);
  } catch (const StoreError&) {
    // The defaults stand in; the page shows the store's trouble.
  }
  state.emitter = emitter.name;
  state.can_send = emitter.can_send;
  return state;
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

}  // namespace

void ServedApp::EndRuntime::operator()(AppRuntime* runtime) const {
  runtime->end_transfers();
  runtime->java().ui_thread().wait_idle(kToastDrainWait);
  delete runtime;
}

ServedApp::ServedApp(ServeOptions options) : options_(std::move(options)) {}

ServedApp::~ServedApp() {
  if (announced_) withdraw_running_app(data_dir_);
}

Expected<std::unique_ptr<ServedApp>> ServedApp::start(ServeOptions options) {
  std::unique_ptr<ServedApp> app(new ServedApp(std::move(options)));
  // In the order of the members they fill.
  for (const auto step :
       {&ServedApp::open_data, &ServedApp::start_runtime, &ServedApp::start_server,
        &ServedApp::open_lircd_socket, &ServedApp::open_mqtt_door, &ServedApp::start_receiver,
        &ServedApp::announce}) {
    TRY((*app.*step)());
  }
  return app;
}

Expected<void> ServedApp::open_data() {
  TRY_VALUE(config, settle_config(options_.config_file, options_.data_dir, options_.listen,
                                  options_.ir, options_.scene, options_.mqtt));
  config_ = std::move(config);
  // A first start makes the token while the store is made: each waits for the disk's syncs.
  std::optional<Expected<AccessToken>> kept;
  TRY_VALUE(data,
            open_app_data(config_.data_dir, stop_.token(),
                          [&kept](const std::filesystem::path& dir) { kept = kept_token(dir); }));
  data_.emplace(std::move(data));
  TRY_VALUE(data_dir, locate_data_dir(config_.data_dir));
  data_dir_ = std::move(data_dir);
  TRY_VALUE(token, std::move(*kept));
  token_.emplace(std::move(token));
  TRY_VALUE(learner, KeyLearner::open(data_dir_ / kLearnedKeysFile,
                                      options_.ir_receive ? Hearing::Receiver : Hearing::None));
  learner_ = std::move(learner);
  return {};
}

Expected<void> ServedApp::start_runtime() {
  AppScenes scenes = make_app_scenes(config_.scenes);
  first_scene_ = std::move(scenes.first_scene);
  runtime_.reset(new AppRuntime(AppRuntimeOptions{
      .store = data_->store.get(),
      .clock = &clock_,
      .scenes = std::move(scenes.registry),
      .make_emitter =
          [this](Log& log) {
            std::unique_ptr<IrEmitter> emitter = make_emitter(config_.ir, log);
            emitter_state_ = EmitterState{emitter ? emitter->description() : "none",
                                          emitter_can_send(config_.ir, emitter.get())};
            return emitter;
          },
      .log_sink = nullptr,
      .debug_log = options_.debug,
      .http = HttpAccess::Curl,
      .sim = config_.sim,
      .make_ad_networks = nullptr,
      .store_sim = config_.store_sim}));
  AppRuntime& runtime = *runtime_;
  KeyValueStore& store = *data_->store;
  KeyLearner& learner = *learner_;
  gateway_ = std::make_unique<EngineGateway>(
      runtime.engine(), runtime.toasts(), runtime.log(), kMainThreadAnswerTimeout,
      GatewayHooks{
          .overlays = app_overlay_hooks(runtime),
          .send_key =
              [&runtime, &store, &learner](const SendRequest& request) {
                return send_request(store, runtime.signals(), request, &learner);
              },
          .signals = [&runtime] { return runtime.signals().events(); },
          .use_model = [&store](int model) { return store_model(store, model); },
          .learn = [&learner](const LearnRequest& request) { return learner.learn(request); },
          .read_state = [this, &store] { return read_remote_state(store, emitter_state_); },
          .doors =
              [this] { return mqtt_ ? "{\"mqtt\":" + mqtt_->status_json() + "}" : std::string(); },
      });
  return {};
}

Expected<void> ServedApp::start_server() {
  WebServerOptions web_options;
  web_options.on_first_visit = [this] { launch_.open(); };
  web_options.run_by_caller = true;
  identity_ = read_network_identity();
  web_options.machine = MachineNames{identity_.host_name, identity_.addresses};
  web_options.emitter = emitter_state_;
  TRY_VALUE(server, WebServer::start(*gateway_, config_.listen, *token_, web_options));
  server_ = std::move(server);
  return {};
}

Expected<void> ServedApp::open_lircd_socket() {
  if (!options_.lircd_socket && !options_.lircd_listen) return {};
  // A LIRC client's first command launches the app as a first visit of its page does.
  LircdSocketOptions lircd_options;
  lircd_options.on_first_command = [this] { launch_.open(); };
  if (options_.lircd_listen) {
    TRY_VALUE(tcp, parse_lircd_listen(*options_.lircd_listen));
    lircd_options.tcp = tcp;
  }
  TRY_VALUE(opened, LircdSocket::start(*gateway_, options_.lircd_socket, runtime_->log(),
                                       std::move(lircd_options)));
  lircd_ = std::move(opened);
  return {};
}

Expected<void> ServedApp::open_mqtt_door() {
  if (!config_.mqtt.broker) return {};
  TRY_VALUE(settings, mqtt_options(config_, data_dir_, server_->page_address()));
  // The home-automation host is there from the start: the app launches once it is reached.
  settings.on_first_connection = [this] { launch_.open(); };
  RuntimeEngine& engine = runtime_->engine();
  settings.on_link_change = [&engine] { engine.state_version().bump(); };
  TRY_VALUE(door, MqttDoor::start(*gateway_, runtime_->log(), std::move(settings)));
  mqtt_ = std::move(door);
  return {};
}

Expected<void> ServedApp::start_receiver() {
  if (!options_.ir_receive) return {};
  const Expected<ReceiverSetting> setting = parse_receiver_setting(*options_.ir_receive);
  if (!setting) return Error{"--ir-receive: " + setting.error()};
  AppRuntime& runtime = *runtime_;
  Expected<std::unique_ptr<ReceiveSource>> source = open_receive_source(*setting, runtime.log());
  if (!source) return Error{"--ir-receive: " + source.error()};
  // Each signal the receiver hears goes to the monitor, and to a learning under way, on the
  // main thread, and to the LIRC clients and the MQTT door, if any.
  LircdSocket* lircd = lircd_.get();
  MqttDoor* mqtt = mqtt_.get();
  KeyLearner& learner = *learner_;
  receiver_ = std::make_unique<IrReceiver>(
      std::move(source.value()),
      [&runtime, lircd, mqtt, &learner](RecordedSignal heard, SignalEnd end) {
        if (lircd != nullptr) lircd->heard(heard, end);
        if (mqtt != nullptr) mqtt->heard(IrSignal{heard.carrier_hz, heard.durations, {}});
        runtime.engine().post([&runtime, &learner, heard = std::move(heard)] {
          SignalRecord record;
          record.time = std::chrono::system_clock::now();
          record.signal = IrSignal{heard.carrier_hz, heard.durations, {}};
          record.received = true;
          runtime.signals().record(std::move(record));
          learner.heard(heard);
        });
      });
  return {};
}

Expected<void> ServedApp::announce() {
  // The one place the token appears, besides the private runtime file through which
  // `tvremote send` reaches this app.
  for (const std::string& line :
       start_lines(server_->address(), identity_.addresses, token_->value(),
                   ::isatty(STDOUT_FILENO) == 1 ? StartOutput::Terminal : StartOutput::Other)) {
    std::cout << line << '\n';
  }
  std::cout << std::flush;
  const Expected<void> published = publish_running_app(
      data_dir_, RunningApp{::getpid(), server_->page_address(), token_->value()});
  if (!published)
    runtime_->log().error("tvremote send cannot reach this app: " + published.error());
  announced_ = true;
  return {};
}

int ServedApp::run() {
  RuntimeEngine& engine = runtime_->engine();
  ServerWaiter serving(*server_);
  stop_.attach(engine);
  launch_.wait(serving);
  int status = 0;
  if (!stop_.requested()) {
    // Calls that came in the meantime wait in the engine's queue for its first frame.
    if (options_.frame_locked) engine.lock_frames_to_slots();
    engine.start(first_scene_);
    const MainWaiterInUse waiting(engine, serving);
    status = engine.run();
  }
  stop_.detach();

  // What the app was still asked is answered now, the click that quit it among them, and the
  // server writes every answer before it goes.
  gateway_->finish();
  server_->wait_until_answered(kLastAnswersWait);
  if (engine.quit_requested()) server_->wait_until_pages_told_quit(kQuitNoticeWait);
  return status;
}

}  // namespace tvremote
