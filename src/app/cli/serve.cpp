#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/commands.hpp"
#include "app/cli/served_app.hpp"

namespace tvremote {
namespace {

constexpr int kCannotStart = 1;

int serve(ServeOptions options) {
  Expected<std::unique_ptr<ServedApp>> app = ServedApp::start(std::move(options));
  if (!app) {
    std::cerr << "tvremote: " << app.error() << '\n';
    return kCannotStart;
  }
  return app.value()->run();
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
      app.add_option("--lircd-listen", options->lircd_listen,
                     "Also answer LIRC clients on TCP, [HOST:]PORT (lircd's is 8765), on "
                     "127.0.0.1 unless a host is named; anyone who reaches it can send keys, "
                     "for the protocol has no authentication; off by default"),
      app.add_option("--ir-receive", options->ir_receive,
                     "Where the TV's own remote is heard: lirc, lirc:DEVICE or file:PATH (a "
                     "recording of ir-ctl --receive or mode2, read as it grows); off by default"),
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
