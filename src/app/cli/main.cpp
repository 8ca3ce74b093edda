/*
 * Builds the command line and runs the one action it picks. The registration calls share the app
 * object and a single runner, which is called only after parsing has succeeded.
 */
#include <CLI/CLI.hpp>
#include <iostream>

#include "app/cli/build_info.hpp"
#include "app/cli/commands.hpp"

int main(int argc, char** argv) {
  try {
    CLI::App app{"tvremote: an infrared remote control for Samsung TV sets", "tvremote"};
    app.require_subcommand(0, 1);
    app.set_version_flag(
        "--version",
        std::string("tvremote ") + tvremote::kBuildVersion + "\ncommit " + tvremote::kBuildCommit,
        "Print the version and the commit it was built from");

    tvremote::CommandRunner run;
    tvremote::add_catalogue_commands(app, run);
    tvremote::add_send_command(app, run);
    tvremote::add_learn_command(app, run);
    tvremote::add_export_command(app, run);
    tvremote::add_prefs_command(app, run);
    tvremote::add_token_command(app, run);
    tvremote::add_identify_command(app, run);
    tvremote::add_doctor_command(app, run);
    tvremote::add_serve_options(app, run);

    try {
      app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
      // Help and version requests also arrive here as parse errors; exit() prints the text that
      // fits and gives the matching exit code, 0 for those two.
      return app.exit(error);
    }
    return run ? run() : 0;
  } catch (const std::exception& error) {
    std::cerr << "tvremote: " << error.what() << '\n';
    return 1;
  }
}
