// The IR devices as `tvremote doctor` sees them: who may open each, what each can do, and what
// the --ir and --ir-receive settings would get.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/cli/doctor.hpp"
#include "app/lirc/ir_receiver.hpp"
#include "platform/log.hpp"
#include "runtime/emitters/lirc_devices.hpp"

namespace tvremote {
namespace {

// Reports which IR devices the user can send or receive with, and whether the chosen settings
// would work. survey is the shared first step: for each device path it works out access from
// owner, group and mode, and asks the device for its features only if access allows.
// check_transmitters and check_receivers turn that survey into findings and then judge the one
// setting each is concerned with. A fault in a single device is a mere problem, while a setting
// that cannot work is blocking.
std::string user_name(uid_t uid) {
  const passwd* entry = ::getpwuid(uid);
  return entry != nullptr ? entry->pw_name : std::to_string(uid);
}

// A group without an entry in the database is shown by its number, so the text is never empty for
// want of a name.
std::string group_name(gid_t gid) {
  const group* entry = ::getgrgid(gid);
  return entry != nullptr ? entry->gr_name : std::to_string(gid);
}

std::string mode_text(mode_t mode) {
  // The first character is the file type as ls shows it: c for a character device, - for a regular
  // file, ? for anything else.
  std::string text = S_ISCHR(mode) ? "c" : S_ISREG(mode) ? "-" : "?";
  const char* letters = "rwxrwxrwx";
  for (int bit = 0; bit < 9; ++bit) {
    // 0400 shifted right by bit walks from the owner's read bit to the others' execute bit, in
    // step with letters. A character device with mode 0660 gives "crw-rw----".
    text += (mode & (0400u >> bit)) != 0 ? letters[bit] : '-';
  }
  return text;
}

// Whether the user may open a device for reading (and writing, to send), with the owner,
// group and mode that decide it, and the one change that would let them.
struct DeviceAccess {
  // False when stat fails; the other members then keep their empty defaults, so may_open is false
  // for a missing device too.
  bool exists = false;
  bool may_open = false;
  std::string described;  // "root:video crw-rw----, you are in video"
  // Filled in for every device that exists, even one the user may open; callers use it only when
  // may_open is false.
  std::string fix;
};

// Works from stat and the given identity without opening the device, so a refusal can be explained
// and the result follows the user in setup.
DeviceAccess device_access(const std::filesystem::path& device, const UserIdentity& user,
                           bool to_send) {
  struct stat status {};
  if (::stat(device.c_str(), &status) != 0) return DeviceAccess{};
  const std::string group = group_name(status.st_gid);
  const bool in_group = std::ranges::find(user.groups, status.st_gid) != user.groups.end();
  // Sending needs read and write together, receiving only read. The masks are compared with ==, so
  // having one of two needed bits is not enough.
  const mode_t need_owner = to_send ? (S_IRUSR | S_IWUSR) : S_IRUSR;
  const mode_t need_group = to_send ? (S_IRGRP | S_IWGRP) : S_IRGRP;
  const mode_t need_other = to_send ? (S_IROTH | S_IWOTH) : S_IROTH;
  bool may = false;
  if (user.uid == 0) {
    may = true;
  } else if (status.st_uid == user.uid) {
    // For the owner the owner bits alone decide. With mode 0460 the owner may not send, even as a
    // member of the group, because 0400 is not the needed 0600.
    may = (status.st_mode & need_owner) == need_owner;
  } else {
    may = ((status.st_mode & need_other) == need_other) ||
          (in_group && (status.st_mode & need_group) == need_group);
  }
  DeviceAccess access{true,
                      may,
                      user_name(status.st_uid) + ":" + group + " " + mode_text(status.st_mode) +
                          ", " + user.name + (in_group ? " is in " : " is not in ") + group,
                      {}};
  // Joining the group helps only if the group has the needed bits, and group 0 is never suggested.
  // A root:video device with mode 0660 leads to usermod; one with 0640, when sending is wanted,
  // lacks group write and leads to the udev rule.
  if ((status.st_mode & need_group) == need_group && status.st_gid != 0) {
    access.fix = "sudo usermod -aG " + group + " " + user.name +
                 ", then log in again (and systemctl --user restart tvremote)";
  } else {
    access.fix =
        "give the device a group with a udev rule, e.g. SUBSYSTEM==\"lirc\", "
        "GROUP=\"video\", MODE=\"0660\" in /etc/udev/rules.d/70-lirc.rules, then "
        "sudo usermod -aG video " +
        user.name;
  }
  return access;
}

std::string abilities_text(const LircAbilities& can) {
  std::string text = can.sends ? "sends" : "receives only";
  // Carrier and duty cycle concern sending, so they are left out for a device that does not send.
  if (can.sends) {
    text += can.sets_carrier ? ", carrier can be set" : ", fixed carrier";
    text += can.sets_duty_cycle ? ", duty cycle can be set" : ", fixed duty cycle";
    if (can.receives) text += ", also receives";
  }
  return text;
}

// What each device is and can do, for the user; the devices the user may not open, or that
// are no lirc devices, as problems.
struct DeviceSurvey {
  std::filesystem::path path;
  // Three states follow from the members: may_open false means the device was never asked,
  // may_open true without can means asking failed and failure says why, and can being set means it
  // answered.
  DeviceAccess access;
  std::optional<LircAbilities> can;  // when it could be opened and asked
  std::string failure;               // why not, when it could not
};

// to_send affects only the access test; the features read from a device are the same either way.
std::vector<DeviceSurvey> survey(const DoctorSetup& setup, bool to_send) {
  std::vector<DeviceSurvey> devices;
  for (const std::filesystem::path& path : lirc_device_paths(setup.device_dir)) {
    DeviceSurvey device{path, device_access(path, setup.user, to_send), std::nullopt, {}};
    if (device.access.may_open) {
      if (const auto features = probe_lirc_features(path, *setup.calls)) {
        device.can = lirc_abilities(*features);
      } else {
        // errno must be read straight after the probe, since another library call in between could
        // overwrite it.
        device.failure = std::strerror(errno);
      }
    }
    devices.push_back(std::move(device));
  }
  return devices;
}

// Shared by the auto, lirc and none cases, for when no device that sends was found to recommend.
const char* const kNoTransmitterFix =
    "connect an IR transmitter (a USB one, or an IR LED on a GPIO pin with the kernel's "
    "gpio-ir-tx or pwm-ir-tx overlay), or use --ir capture:FILE to write the signals to a file";

// A log that keeps what an opening attempt says, for the finding.
class KeptLog : public Log {
 public:
  void info(std::string_view) override {}
  void error(std::string_view line) override { last_ = line; }
  const std::string& last() const { return last_; }

 private:
  std::string last_;
};

}  // namespace

UserIdentity UserIdentity::current() {
  UserIdentity user;
  user.uid = ::getuid();
  user.name = user_name(user.uid);
  // A size of 0 asks getgroups only for the number of groups; the second call fills the list.
  const int count = ::getgroups(0, nullptr);
  // getgroups returns -1 on failure, which max turns into an empty list instead of a huge size.
  user.groups.resize(static_cast<std::size_t>(std::max(count, 0)));
  if (count > 0) ::getgroups(count, user.groups.data());
  // POSIX leaves open whether getgroups includes the primary group, so it is added here. A
  // duplicate does no harm, as the list is only searched.
  user.groups.push_back(::getgid());
  return user;
}

Findings check_transmitters(const DoctorSetup& setup, const EmitterSetting& ir) {
  Findings found;
  const std::vector<DeviceSurvey> devices = survey(setup, true);
  // The first device in survey order that sends. It is both what --ir auto is reported to choose
  // and what the fixes for other settings recommend.
  std::optional<std::filesystem::path> first_sender;
  for (const DeviceSurvey& device : devices) {
    const std::string name = "IR device " + device.path.string();
    if (!device.access.may_open) {
      // Only a Problem, because the app may not need this device; the switch below decides whether
      // the setting itself is blocked.
      found.push_back(
          {Finding::Kind::Problem,
           name + ": " + setup.user.name + " may not open it (" + device.access.described + ")",
           device.access.fix});
    } else if (!device.can) {
      found.push_back({Finding::Kind::Problem,
                       name + ": cannot ask it what it can do: " + device.failure,
                       "check that it is a lirc device (ir-ctl --features --device " +
                           device.path.string() + ")"});
    } else {
      found.push_back(
          {Finding::Kind::Ok,
           name + ": " + abilities_text(*device.can) + " (" + device.access.described + ")",
           {}});
      if (device.can->sends && !first_sender) first_sender = device.path;
    }
  }
  if (devices.empty()) {
    found.push_back({Finding::Kind::Ok, "IR devices: no /dev/lirc* here", {}});
  }

  const auto find = [&devices](const std::filesystem::path& path) {
    return std::ranges::find(devices, path, &DeviceSurvey::path);
  };
  switch (ir.kind) {
    case EmitterKind::Auto:
      if (first_sender) {
        found.push_back({Finding::Kind::Ok, "--ir auto chooses " + first_sender->string(), {}});
      } else {
        found.push_back({Finding::Kind::Blocking,
                         "--ir auto finds no IR transmitter that " + setup.user.name +
                             " may use: every key press fails",
                         kNoTransmitterFix});
      }
      break;
    case EmitterKind::Lirc: {
      const auto device = find(ir.target);
      // The order of the tests matters: device may be the end iterator and can may be empty, and
      // each is ruled out before it is dereferenced.
      const bool sends = device != devices.end() && device->can && device->can->sends;
      if (sends) {
        found.push_back({Finding::Kind::Ok, "--ir lirc:" + ir.target.string() + " sends", {}});
      } else {
        // Each answer relies on the earlier ones having been ruled out. A device that has can at
        // this point does not send, or sends would have been true.
        const std::string why = device == devices.end()    ? "is missing"
                                : !device->access.may_open ? "may not be opened"
                                : device->can              ? "cannot send (receiver only)"
                                                           : "is not a lirc device";
        found.push_back(
            {Finding::Kind::Blocking, "--ir lirc:" + ir.target.string() + " " + why,
             first_sender ? "use --ir lirc:" + first_sender->string() + " (it sends) or --ir auto"
                          : std::string(kNoTransmitterFix)});
      }
      break;
    }
    case EmitterKind::Capture:
      found.push_back(
          {Finding::Kind::Ok,
           "--ir capture:" + ir.target.string() + ": signals are written to the file, none is sent",
           {}});
      break;
    case EmitterKind::None:
      // Blocking even when a transmitter exists; first_sender only changes the advice.
      found.push_back({Finding::Kind::Blocking, "--ir none: no IR is sent, every key press fails",
                       first_sender ? "use --ir auto (it chooses " + first_sender->string() + ")"
                                    : std::string(kNoTransmitterFix)});
      break;
  }
  return found;
}

Findings check_receivers(const DoctorSetup& setup) {
  Findings found;
  for (const DeviceSurvey& device : survey(setup, false)) {
    // Other devices are passed over in silence. One that may not be read or cannot be asked has
    // already been reported by check_transmitters, whose access test asks for read as well as
    // write.
    if (device.can && device.can->receives) {
      found.push_back({Finding::Kind::Ok,
                       "IR receiver " + device.path.string() + ": --ir-receive lirc:" +
                           device.path.string() + " hears the TV's own remote",
                       {}});
    }
  }
  if (!setup.ir_receive) {
    found.push_back({Finding::Kind::Ok, "--ir-receive is off", {}});
    return found;
  }
  const Expected<ReceiverSetting> setting = parse_receiver_setting(*setup.ir_receive);
  if (!setting) {
    found.push_back({Finding::Kind::Blocking, "--ir-receive: " + setting.error(),
                     "use --ir-receive lirc, lirc:DEVICE or file:PATH"});
    return found;
  }
  if (setting->kind == ReceiverKind::Lirc) {
    // The permission test comes before the opening so that the finding can name owner, group and
    // mode along with a fix.
    const DeviceAccess access = device_access(setting->path, setup.user, false);
    // exists has to be tested too, since a missing device also has may_open false. That case goes
    // on to the opening below, which supplies its own error.
    if (access.exists && !access.may_open) {
      found.push_back({Finding::Kind::Blocking,
                       "--ir-receive " + *setup.ir_receive + ": " + setup.user.name +
                           " may not open it (" + access.described + ")",
                       access.fix});
      return found;
    }
  }
  KeptLog log;
  // The source is really opened, as the surest test of the setting, and is released when the
  // function returns.
  Expected<std::unique_ptr<ReceiveSource>> source =
      open_receive_source(*setting, log, *setup.calls);
  if (source) {
    found.push_back({Finding::Kind::Ok, "--ir-receive " + *setup.ir_receive + " opens", {}});
  } else {
    found.push_back({Finding::Kind::Blocking,
                     "--ir-receive " + *setup.ir_receive + ": " + source.error(),
                     "name a device that receives, or a readable recording"});
  }
  return found;
}

}  // namespace tvremote
