#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>

namespace tvremote {

// Each subcommand registers itself on the program's parser and sets `run` to what it does
// when chosen; `run` returns the exit status.
using CommandRunner = std::function<int()>;

void add_catalogue_commands(CLI::App& app, CommandRunner& run);  // codes, code, decode
void add_send_command(CLI::App& app, CommandRunner& run);        // send
void add_learn_command(CLI::App& app, CommandRunner& run);       // learn
void add_export_command(CLI::App& app, CommandRunner& run);      // export
void add_prefs_command(CLI::App& app, CommandRunner& run);       // prefs
void add_token_command(CLI::App& app, CommandRunner& run);       // token --new
void add_identify_command(CLI::App& app, CommandRunner& run);    // identify
void add_doctor_command(CLI::App& app, CommandRunner& run);      // doctor
void add_serve_options(CLI::App& app, CommandRunner& run);       // no subcommand: the app

// `decode --file FILE`: the exit status.
int decode_recording_file(const std::string& path);

// The exit status when a key, model, Pronto text or IR setting named on the command line is
// not usable.
inline constexpr int kBadInputStatus = 2;

inline constexpr const char* kIrOptionHelp =
    "Where the IR goes: auto (default), lirc, lirc:DEVICE, capture:FILE or none";
inline constexpr const char* kDataDirOptionHelp =
    "Data directory (default $XDG_DATA_HOME/tvremote or ~/.local/share/tvremote)";

// The options of a command that picks one catalogue entry: KEY (required) and --model.
inline void add_key_options(CLI::App& command, std::string& key, int& model) {
  command.add_option("KEY", key, "Catalogue key, e.g. CMD_TV_VOLUME_UP")->required();
  command.add_option("--model", model, "Remote model, 1 or 2 (default 1)")->check(CLI::Range(1, 2));
}

}  // namespace tvremote
