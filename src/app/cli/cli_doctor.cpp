/*
 * Registers the `doctor` subcommand and ties its options to one DoctorSetup. Parsing fills the
 * setup; the callback only stores the work in `run`, and the checks start when `run` is called.
 */
#include <iostream>
#include <memory>

#include "app/cli/commands.hpp"
#include "app/cli/doctor.hpp"

namespace tvremote {

void add_doctor_command(CLI::App& app, CommandRunner& run) {
  CLI::App* doctor = app.add_subcommand(
      "doctor",
      "Check what stands between this machine and a working remote: the IR devices, the data "
      "directory, the listen address and the configuration, each ok or a problem with its fix; "
      "exit 1 when something stops the remote from working");
  // Shared, because the parser writes into it after this function has returned; both lambdas copy
  // the pointer and so keep it alive.
  auto setup = std::make_shared<DoctorSetup>();
  doctor->add_option("--config", setup->config_file, "The configuration the app would read");
  doctor->add_option("--data-dir", setup->data_dir, kDataDirOptionHelp);
  doctor->add_option("--listen", setup->listen, "The address the app would listen on, HOST:PORT");
  doctor->add_option("--ir", setup->ir, kIrOptionHelp);
  doctor->add_option("--ir-receive", setup->ir_receive,
                     "The receiver the app would read: lirc, lirc:DEVICE or file:PATH");
  doctor->callback(
      [&run, setup] { run = [setup] { return print_findings(run_doctor(*setup), std::cout); }; });
}

}  // namespace tvremote
