/*
 * Builds the program's parser, lets each command register itself, then runs the chosen one.
 * Parsing and running are kept apart: a callback only puts a closure into `run`, and
 * run_command_line calls it after the whole command line has been accepted, so a refused one
 * starts no command. Without a subcommand the app itself is served; with one, the options for
 * serving stop the command. Options sit behind shared pointers because the parser fills them after
 * the registering functions have returned.
 */
#include "app/cli/command_line.hpp"

#include <CLI/CLI.hpp>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/build_info.hpp"
#include "app/cli/commands.hpp"
#include "app/cli/doctor.hpp"

namespace tvremote {
namespace {

// Each command registers itself on the program's parser and sets `run` to what it does when
// chosen; `run` returns the exit status.
using CommandRunner = std::function<int()>;

// Shared by send, doctor and the serving options, so that they describe the same forms in the same
// words.
constexpr const char* kIrOptionHelp =
    "Where the IR goes: auto (default), lirc, lirc:DEVICE, capture:FILE or none";
constexpr const char* kDataDirOptionHelp =
    "Data directory (default $XDG_DATA_HOME/tvremote or ~/.local/share/tvremote)";

// The options of a command that picks one catalogue entry: KEY (required) and --model.
void add_key_options(CLI::App& command, std::string& key, int& model) {
  // The parser keeps references to `key` and `model` and writes them later, so both must outlive
  // the parsing; a local variable of the caller would not do.
  command.add_option("KEY", key, "Catalogue key, e.g. CMD_TV_VOLUME_UP")->required();
  command.add_option("--model", model, "Remote model, 1 or 2 (default 1)")->check(CLI::Range(1, 2));
}

void add_catalogue_commands(CLI::App& app, CommandRunner& run) {
  auto shared_frames = std::make_shared<bool>(false);
  CLI::App* codes = app.add_subcommand(
      "codes", "Print every catalogue entry, one a line: KEY<TAB>MODEL<TAB>PRONTO");
  codes->add_flag("--shared-frames", *shared_frames,
                  "Instead, a Markdown table of the keys whose codes carry the same frame, and "
                  "the name lircd reports for each with the lircd export loaded");
  // The outer lambda runs during parsing and sets `run`; the inner one does the work afterwards.
  // Both copy the shared pointer, so the flag still exists when it is read. The other commands
  // follow the same pattern.
  codes->callback(
      [&run, shared_frames] { run = [shared_frames] { return print_codes(*shared_frames); }; });

  // The model of 1 set here is what print_code gets when --model is not given.
  struct CodeOptions {
    std::string key;
    int model = 1;
  };
  auto code_options = std::make_shared<CodeOptions>();
  CLI::App* code = app.add_subcommand("code", "Print the Pronto text of one catalogue entry");
  add_key_options(*code, code_options->key, code_options->model);
  code->callback([&run, code_options] {
    run = [code_options] { return print_code(code_options->key, code_options->model); };
  });

  struct DecodeOptions {
    std::string pronto;
    std::string file;
  };
  auto decode_options = std::make_shared<DecodeOptions>();
  CLI::App* decode = app.add_subcommand(
      "decode",
      "Print the carrier of a Pronto code and the frame it carries, or the frames of a recording "
      "and the catalogue entries that carry them; exit 2 if none");
  CLI::Option* pronto = decode->add_option("PRONTO", decode_options->pronto,
                                           "Pronto hex text, quoted as one argument");
  CLI::Option* file = decode->add_option("--file", decode_options->file,
                                         "A recording of ir-ctl --receive or mode2 (text)");
  pronto->excludes(file);
  // Exactly one option must be given: `decode` alone is refused here, and the exclusion above
  // refuses a code together with a file.
  decode->require_option(1);
  decode->callback([&run, decode_options, file] {
    // The count is read now, while parsing, and only the bool is carried on, so the stored closure
    // does not depend on the parser's option object. With `--file rec.txt` the count is 1 and the
    // recording is decoded; with a PRONTO text it is 0.
    run = [decode_options, from_file = file->count() > 0] {
      return from_file ? decode_recording_file(decode_options->file)
                       : decode_code(decode_options->pronto);
    };
  });
}

void add_send_command(CLI::App& app, CommandRunner& run) {
  auto options = std::make_shared<SendOptions>();
  CLI::App* send = app.add_subcommand(
      "send",
      "Send one key's IR code (or any code) the way a key press does; exit 1 if it was not sent");
  // Not marked as required, since --pronto, --pulses and --learned can stand in for it. A `send`
  // with none of the four passes the parser and gets its message from send_key.
  CLI::Option* key = send->add_option("KEY", options->key, "Catalogue key, e.g. CMD_TV_VOLUME_UP");
  // No default is filled in: a missing model reaches the request as 0, which leaves the choice to
  // a running app. Without such an app, send_key takes the code for model 1.
  CLI::Option* model =
      send->add_option("--model", options->model,
                       "Remote model, 1 or 2 (default: a running app's stored model, else 1)")
          ->check(CLI::Range(1, 2))
          ->needs(key);
  // An exclusion in CLI11 works in both directions, so each source of a code names only the
  // options declared before it, and still any two of them together are refused.
  CLI::Option* pronto =
      send->add_option("--pronto", options->pronto, "A Pronto hex code to send instead of a key")
          ->excludes(key);
  CLI::Option* pulses =
      send->add_option("--pulses", options->pulses,
                       "A file of one signal as ir-ctl --receive or mode2 print it (38 kHz unless "
                       "it names a carrier), to send instead of a key")
          ->excludes(key)
          ->excludes(pronto)
          ->excludes(model);
  send->add_option("--learned", options->learned,
                   "The name of a key learned from the TV's own remote (tvremote learn NAME), "
                   "to send instead of a key")
      ->excludes(key)
      ->excludes(pronto)
      ->excludes(pulses)
      ->excludes(model);
  // A code given as text has no model to choose, so `send --model 2 --pronto ...` is refused
  // rather than the model being dropped silently.
  pronto->excludes(model);
  send->add_option("--ir", options->ir, kIrOptionHelp);
  send->add_option("--data-dir", options->data_dir, kDataDirOptionHelp);
  send->callback([&run, options] { run = [options] { return send_key(*options); }; });
}

void add_learn_command(CLI::App& app, CommandRunner& run) {
  auto options = std::make_shared<LearnOptions>();
  CLI::App* learn = app.add_subcommand(
      "learn",
      "Learn a key of the TV's own remote from two presses that the running app hears "
      "(--ir-receive); exit 1 if it was not learned");
  learn->add_option("NAME", options->name, "The key's name, up to 21 characters, e.g. Power")
      ->required();
  // From one second to an hour; learn_key turns the value into a deadline and polls the running
  // app until then.
  learn->add_option("--timeout", options->timeout_s, "Seconds to wait for the presses (default 60)")
      ->check(CLI::Range(1, 3600));
  learn->add_option("--data-dir", options->data_dir, kDataDirOptionHelp);
  learn->callback([&run, options] { run = [options] { return learn_key(*options); }; });
}

void add_export_command(CLI::App& app, CommandRunner& run) {
  auto options = std::make_shared<ExportOptions>();
  CLI::App* command = app.add_subcommand(
      "export",
      "Write the catalogue of one model for other IR tools: flipper, lircd, ir-ctl, csv, "
      "csv-full");
  // The check takes its names from export_formats(), and an unknown format is refused during
  // parsing, before any output is written.
  command->add_option("--format", options->format, "The tool to write for")
      ->required()
      ->check(CLI::IsMember(export_formats()));
  command->add_option("--model", options->model, "Remote model, 1 or 2 (default 1)")
      ->check(CLI::Range(1, 2));
  command->add_option(
      "--output", options->output,
      "The file to write (default or -: standard output); for ir-ctl, the directory");
  command->callback([&run, options] { run = [options] { return export_catalogue(*options); }; });
}

void add_prefs_command(CLI::App& app, CommandRunner& run) {
  // The optional stays empty when --data-dir is not given, which list_prefs needs to tell the
  // default directory from a named one.
  auto data_dir = std::make_shared<std::optional<std::filesystem::path>>();
  CLI::App* prefs = app.add_subcommand(
      "prefs",
      "Print every stored setting as KEY<TAB>VALUE, sorted by key; safe while the app runs");
  prefs->add_option("--data-dir", *data_dir, kDataDirOptionHelp);
  prefs->callback([&run, data_dir] { run = [data_dir] { return list_prefs(*data_dir); }; });
}

void add_token_command(CLI::App& app, CommandRunner& run) {
  auto data_dir = std::make_shared<std::optional<std::filesystem::path>>();
  auto renew = std::make_shared<bool>(false);
  CLI::App* token = app.add_subcommand(
      "token", "Manage the access token that the page's address carries, kept across restarts");
  token
      ->add_flag("--new", *renew,
                 "Make a new token: every page must be opened again at the new address")
      ->required();
  token->add_option("--data-dir", *data_dir, kDataDirOptionHelp);
  // The flag is written while the command line is parsed, after this returns: the callback keeps
  // it alive.
  token->callback([&run, data_dir, renew] {
    // The flag is required, so `token` alone never gets here. The flag can still be given as
    // false, as in `--new=false`, and then the token is kept and the status is kBadInputStatus.
    run = [data_dir, renew] { return *renew ? renew_token(*data_dir) : kBadInputStatus; };
  });
}

void add_doctor_command(CLI::App& app, CommandRunner& run) {
  CLI::App* doctor = app.add_subcommand(
      "doctor",
      "Check what stands between this machine and a working remote: the IR devices, the data "
      "directory, the listen address, the configuration and the MQTT broker, each ok or a problem "
      "with its fix; "
      "exit 1 when something stops the remote from working");
  // These options carry the same names as those for serving. One placed before `doctor` is
  // therefore found on this command by refuse_serve_options, which answers with the right order.
  auto options = std::make_shared<DoctorOptions>();
  doctor->add_option("--config", options->config_file, "The configuration the app would read");
  doctor->add_option("--data-dir", options->data_dir, kDataDirOptionHelp);
  doctor->add_option("--listen", options->listen, "The address the app would listen on, HOST:PORT");
  doctor->add_option("--ir", options->ir, kIrOptionHelp);
  doctor->add_option("--ir-receive", options->ir_receive,
                     "The receiver the app would read: lirc, lirc:DEVICE or file:PATH");
  doctor->add_option("--mqtt", options->mqtt,
                     "The broker the app would use, mqtt://HOST[:PORT] or mqtts://HOST[:PORT]: "
                     "connect, log in and publish one message to BASE/NODE/doctor");
  doctor->callback([&run, options] { run = [options] { return check_machine(*options); }; });
}

void add_identify_command(CLI::App& app, CommandRunner& run) {
  auto file = std::make_shared<std::string>();
  CLI::App* identify = app.add_subcommand(
      "identify",
      "Which model a recording of the TV's own remote points to: exit 0 with \"model N\", 1 "
      "for none, 3 for both");
  identify->add_option("--file", *file, "A recording of ir-ctl --receive or mode2")->required();
  // The statuses 1 and 3 are verdicts about the recording, not failures to read it; an unreadable
  // file gives kBadInputStatus.
  identify->callback([&run, file] { run = [file] { return identify_recording_file(*file); }; });
}

// The options before a subcommand are the app's own. Dropping them would let `tvremote
// --data-dir D prefs` list the default directory as if it were D, so they stop the command.
void refuse_serve_options(const CLI::App& command,
                          const std::vector<const CLI::Option*>& serve_only) {
  // Reports the first option given, in the order of the list, and leaves by the throw below; when
  // none was given the function simply returns.
  for (const CLI::Option* option : serve_only) {
    if (option->count() == 0) continue;
    // Every one has a single long name; get_name() is empty for a hidden option.
    const std::string name = "--" + option->get_lnames().front();
    const std::string& command_name = command.get_name();
    std::string message;
    // Two messages are possible. `tvremote --data-dir D prefs` gets "--data-dir goes after the
    // command: tvremote prefs --data-dir D", because prefs has that option too. `tvremote --scene
    // ad_lab prefs` is told that --scene is for starting the app.
    if (command.get_option_no_throw(name) != nullptr) {
      std::string example = "tvremote " + command_name;
      // A command with a positional argument gets "..." in its place, as in `tvremote send ...
      // --ir none`, since this function does not know what belongs there.
      if (!command.get_options([](const CLI::Option* own) { return own->get_positional(); })
               .empty())
        example += " ...";
      example += " " + name;
      for (const std::string& value : option->results()) example += " " + value;
      message = name + " goes after the command: " + example;
    } else {
      message = name + " is for starting the app; " + command_name + " does not take it";
    }
    // ExtrasError is a ParseError, so it ends the parsing and is printed by the handler in
    // run_command_line. The subcommand's callback has already set `run` by then, but it is not
    // called.
    throw CLI::ExtrasError(message, CLI::ExitCodes::ExtrasError);
  }
}

void add_serve_options(CLI::App& app, CommandRunner& run) {
  auto options = std::make_shared<ServeOptions>();
  // Declaring the options inside the list registers and collects them in one step, so an option
  // added here is also refused before a subcommand. The parser owns them; the list holds plain
  // pointers, valid as long as `app` exists.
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
      app.add_option("--mqtt", options->mqtt,
                     "Also take commands from an MQTT broker and report to it, with Home "
                     "Assistant discovery: mqtt://HOST[:PORT] or mqtts://HOST[:PORT]; the rest "
                     "is set in the configuration's [mqtt] table; off by default"),
      app.add_option("--scene", options->scene,
                     "Scene the loading screen leads to instead of its own choice, e.g. ad_lab "
                     "(the ad lab, where each ad network can be tried by hand)"),
      app.add_flag("--debug", options->debug,
                   "Also log detail for finding faults (each load of the simulated ad "
                   "networks, among others); off by default"),
      // Hidden: the benchmarks compare the event-driven loop with a frame-locked one.
      app.add_flag("--frame-locked", options->frame_locked,
                   "Run a frame at every 60 Hz slot and take work only then")
          ->group(""),
  };
  // Runs after the chosen subcommand's own callback, before anything is run.
  app.callback([&app, &run, options, serve_only] {
    // At most one subcommand can be chosen, so front() below is the whole choice, and an empty
    // list means that the app is to be served.
    const std::vector<CLI::App*> chosen = app.get_subcommands();
    if (chosen.empty()) {
      run = [options] { return serve(*options); };
      return;
    }
    refuse_serve_options(*chosen.front(), serve_only);
  });
}

}  // namespace

int run_command_line(int argc, char** argv) {
  try {
    CLI::App app{"tvremote: an infrared remote control for Samsung TV sets", "tvremote"};
    // None or one: no subcommand is a valid command line and starts the app.
    app.require_subcommand(0, 1);
    app.set_version_flag("--version",
                         std::string("tvremote ") + kBuildVersion + "\ncommit " + kBuildCommit,
                         "Print the version and the commit it was built from");

    // The callbacks hold a reference to this variable, so it must exist before they are registered
    // and stay in scope until parsing ends.
    CommandRunner run;
    add_catalogue_commands(app, run);
    add_send_command(app, run);
    add_learn_command(app, run);
    add_export_command(app, run);
    add_prefs_command(app, run);
    add_token_command(app, run);
    add_identify_command(app, run);
    add_doctor_command(app, run);
    add_serve_options(app, run);

    try {
      app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
      // Requests for the help or the version also arrive as a ParseError; exit() prints their text
      // and returns 0, and for real errors it prints the message and returns their code.
      return app.exit(error);
    }
    // Calling an empty std::function would throw, hence the test. Exceptions from the command
    // itself reach the outer handler and give status 1.
    return run ? run() : 0;
  } catch (const std::exception& error) {
    std::cerr << "tvremote: " << error.what() << '\n';
    return 1;
  }
}

}  // namespace tvremote
