#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/config/config.hpp"
#include "runtime/emitters/lirc_system_calls.hpp"

namespace tvremote {

// One line of `tvremote doctor`: what was found, and for a problem the one thing that fixes it.
struct Finding {
  enum class Kind {
    Ok,
    Problem,   // worth fixing; the remote works without
    Blocking,  // stops the remote from working
  };
  Kind kind = Kind::Ok;
  std::string what;
  std::string fix;
};
using Findings = std::vector<Finding>;

// Who runs the checks, as the kernel judges a device's owner, group and mode.
struct UserIdentity {
  uid_t uid = 0;
  std::vector<gid_t> groups;  // the primary group among them
  std::string name;

  static UserIdentity current();
};

// The app's settings as its command line would give them.
struct DoctorOptions {
  std::optional<std::filesystem::path> config_file;
  std::optional<std::filesystem::path> data_dir;
  std::optional<std::string> listen;
  std::optional<std::string> ir;
  std::optional<std::string> ir_receive;
  std::optional<std::string> mqtt;
};

// What the checks look at: the settings, and the machine (the devices' folder and the system
// calls that reach them; tests put stand-ins there). Made when the checks run, not with the
// command line: who runs them is a lookup in the user database.
struct DoctorSetup : DoctorOptions {
  std::filesystem::path device_dir = "/dev";
  LircSystemCalls* calls = &LircSystemCalls::kernel();
  UserIdentity user = UserIdentity::current();
};

// Each /dev/lircN that sends, and the --ir setting the app would use.
Findings check_transmitters(const DoctorSetup& setup, const EmitterSetting& ir);
// Each /dev/lircN that receives, and the --ir-receive setting when one is given.
Findings check_receivers(const DoctorSetup& setup);
// The data directory: there, private, free or held by a running app, its store readable.
Findings check_data_dir(const std::optional<std::filesystem::path>& chosen);
// The listen address: free, or held by the tvremote that runs on the data directory.
Findings check_listen(const ListenAddress& listen,
                      const std::optional<std::filesystem::path>& data_dir);
// The MQTT broker the configuration names: reached, logged in to, takes a message. Only a
// password file or CA file the app refuses stops the remote; the rest stops MQTT alone.
Findings check_broker(const AppConfig& config);

// Every check, in the order a person fixes them.
Findings run_doctor(const DoctorSetup& setup);

// Prints the findings that are fine first, then the problems, so that they are what a person
// sees last; returns the exit status: 1 when something stops the remote from working.
int print_findings(const Findings& findings, std::ostream& out);

}  // namespace tvremote
