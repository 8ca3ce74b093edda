#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_runtime.hpp"
#include "app/catalogue_lookup.hpp"
#include "app/cli/commands.hpp"
#include "app/cli/send_handoff.hpp"
#include "app/data/app_data.hpp"
#include "app/data/data_dir.hpp"
#include "app/data/running_app.hpp"
#include "app/key_learner.hpp"
#include "app/key_sender.hpp"
#include "app/scenes/scene_builders.hpp"
#include "ir/plugin_my_custom.hpp"
#include "platform/singleton.hpp"
#include "runtime/emitters/emitter_setting.hpp"
#include "runtime/engine/clock.hpp"

namespace tvremote {
namespace {

constexpr int kSent = 0;
constexpr int kNotSent = 1;
// How long the failure toast may take on the UI thread before the command gives up on it.
constexpr std::chrono::seconds kToastWait{5};

// The long-lived objects of the app's first scene, which one key press goes through.
void build_send_scene(SceneObject& root) {
  add_long_lived_objects(root, AdComponentValues{});
}

// Far more than any signal that fits in one transmission.
constexpr std::uintmax_t kMostPulseFileBytes = 1 << 20;

Expected<std::string> read_pulse_file(const std::filesystem::path& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return Error{"cannot read " + path.string() + ": " + error.message()};
  if (size > kMostPulseFileBytes) {
    return Error{path.string() + " is " + std::to_string(size) +
                 " bytes; a file of one signal is far shorter"};
  }
  std::ifstream file(path, std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(file), {});
  if (!file && !file.eof()) return Error{"cannot read " + path.string()};
  return text;
}

// The request the options make: a key or a code; a pulse file is read whole.
Expected<SendRequest> request_of(const SendOptions& options) {
  SendRequest request;
  if (options.key) {
    request.key = *options.key;
    request.model = options.model.value_or(0);
  } else if (options.pronto) {
    request.code = SentCode{CodeForm::Pronto, *options.pronto};
  } else if (options.pulses) {
    const Expected<std::string> text = read_pulse_file(*options.pulses);
    if (!text) return Error{text.error()};
    request.code = SentCode{CodeForm::Pulses, *text};
  } else if (options.learned) {
    request.learned = *options.learned;
  } else {
    return Error{"name a KEY, or give --pronto, --pulses or --learned"};
  }
  return request;
}

Expected<std::string> learned_code(const std::string& name,
                                   const std::optional<std::filesystem::path>& data_dir) {
  const Expected<std::filesystem::path> dir = locate_data_dir(data_dir);
  if (!dir) return Error{dir.error()};
  const Expected<std::vector<LearnedKey>> keys = read_learned_keys_file(*dir / kLearnedKeysFile);
  if (!keys) return Error{keys.error()};
  for (const LearnedKey& key : *keys) {
    if (key.name == name) return learned_key_pronto(key);
  }
  return Error{"no learned key named \"" + name + "\" in " + (*dir / kLearnedKeysFile).string()};
}

// The Pronto text that a send on its own sends: a code as the app would check it, or the key's
// code for its model.
Expected<std::string> code_of(const SendRequest& request,
                              const std::optional<std::filesystem::path>& data_dir) {
  if (!request.learned.empty()) return learned_code(request.learned, data_dir);
  if (request.code) return sendable_pronto(*request.code);
  // Without --model a running app picks its stored model; every catalogue key has a code for
  // model 1, so checking model 1 checks the key.
  const Expected<std::string_view> found =
      catalogue_code(request.key, request.model != 0 ? request.model : 1);
  if (!found) return Error{found.error()};
  return std::string(*found);
}

}  // namespace

// One key press on a minimal run of the engine: the bridge's own path, from the haptic
// setting in the store to the interstitial request.
int send_key(const SendOptions& options) {
  const Expected<SendRequest> request = request_of(options);
  const Expected<std::string> found =
      request ? code_of(*request, options.data_dir) : Error{request.error()};
  if (!found) {
    std::cerr << "tvremote: " << found.error() << '\n';
    return kBadInputStatus;
  }
  const std::string& code = *found;
  const Expected<EmitterSetting> setting = parse_emitter_setting(options.ir.value_or("auto"));
  if (!setting) {
    std::cerr << "tvremote: " << setting.error() << '\n';
    return kBadInputStatus;
  }
  // An app running on the same data directory holds its store: it sends the key itself.
  if (const Expected<std::filesystem::path> dir = locate_data_dir(options.data_dir)) {
    if (const std::optional<RunningApp> running = find_running_app(*dir)) {
      if (options.ir) {
        std::cerr << "tvremote: an app is running on this data directory and sends the key "
                     "through its own emitter; --ir "
                  << *options.ir << " is ignored\n";
      }
      // A checked code goes as the Pronto text that it makes.
      SendRequest handed = *request;
      if (handed.code) handed.code = SentCode{CodeForm::Pronto, code};
      const Expected<bool> sent = send_through_running_app(*running, handed);
      if (!sent) {
        std::cerr << "tvremote: " << sent.error() << '\n';
        return kNotSent;
      }
      if (*sent) return kSent;
      std::cout << kIrNotAvailableToast << '\n';
      return kNotSent;
    }
  }
  const Expected<AppData> data = open_app_data(options.data_dir);
  if (!data) {
    std::cerr << "tvremote: " << data.error() << '\n';
    return kNotSent;
  }

  RealClock clock;
  AppRuntime runtime(
      AppRuntimeOptions{.store = data->store.get(),
                        .clock = &clock,
                        .scenes = SceneRegistry{{"send", build_send_scene}},
                        .make_emitter = [ir = *setting](Log& log) { return make_emitter(ir, log); },
                        .log_sink = nullptr,
                        .http = HttpAccess::None,
                        .monitoring = SignalMonitoring::None});
  RuntimeEngine& engine = runtime.engine();
  bool reached_plugin = false;
  engine.start("send");
  // A failing Java call ends the press before it returns; the engine logs why.
  engine.post([&code, &reached_plugin] {
    PluginMyCustom& bridge = checked_instance<PluginMyCustom>();
    bridge.sendTheIrCode(code, true);
    reached_plugin = bridge._pluginInstance != nullptr;
  });
  engine.run_frame();
  if (!runtime.java().ui_thread().wait_idle(kToastWait)) {
    std::cerr << "tvremote: the Android UI thread did not finish its toasts in time\n";
  }

  bool failure_shown = false;
  for (const ShownToast& toast : runtime.toasts().recent()) {
    std::cout << toast.text << '\n';
    failure_shown = failure_shown || toast.text == kIrNotAvailableToast;
  }
  if (reached_plugin && !failure_shown) return kSent;
  if (!failure_shown) std::cout << kIrNotAvailableToast << '\n';
  return kNotSent;
}

}  // namespace tvremote
