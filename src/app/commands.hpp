#pragma once

#include <CLI/CLI.hpp>
#include <functional>

namespace tvremote {

// Each subcommand registers itself on the program's parser and sets `run` to what it does
// when chosen; `run` returns the exit status.
using CommandRunner = std::function<int()>;

void add_catalogue_commands(CLI::App& app, CommandRunner& run);  // codes, code, decode
void add_send_command(CLI::App& app, CommandRunner& run);        // send
void add_serve_options(CLI::App& app, CommandRunner& run);       // no subcommand: the app

}  // namespace tvremote
