#pragma once

namespace tvremote {

// Reads the command line and runs the command it names (commands.hpp), or the app when it
// names none; the exit status. The one place that knows the command-line parser, so that a
// change to a command recompiles that command alone and not the parser with it.
int run_command_line(int argc, char** argv);

}  // namespace tvremote
