// The data directory, the listen address and the configuration as `tvremote doctor` checks
// them, and the report.
#include "app/cli/doctor.hpp"

#include <toml++/toml.h>

#include <iostream>
#include <sstream>
#include <system_error>

#include "app/cli/app_settings.hpp"
#include "app/cli/commands.hpp"
#include "app/cli/example_config.hpp"
#include "app/data/app_data.hpp"
#include "app/data/data_dir.hpp"
#include "app/data/running_app.hpp"
#include "runtime/os/instance_lock.hpp"
#include "runtime/os/store_listing.hpp"
#include "web/server/web_server.hpp"

namespace tvremote {
namespace {

// Checks whether the app could start and work on this machine, and prints the answer with an exit
// status. run_doctor settles the configuration first, because the IR setting, data directory,
// listen address and broker it yields feed the checks that follow; their findings are gathered in
// one list, which print_findings orders for reading. The data directory and address checks go
// through the same steps as a start, so both also look for a running app: what it holds is
// reported as fine rather than as a conflict.
std::string mode_octal(std::filesystem::perms perms) {
  // The mask keeps the nine permission bits and drops setuid, setgid and sticky. Each group of
  // three then gives one digit, the owner's first: for 0700 the shifts 6, 3 and 0 give 7, 0 and 0,
  // so the text is "0700".
  const auto bits = static_cast<unsigned>(perms) & 0777u;
  std::string text = "0";
  for (int shift = 6; shift >= 0; shift -= 3)
    text += static_cast<char>('0' + ((bits >> shift) & 7u));
  return text;
}

// An error text becomes the finding itself and is blocking; no error means the store could be
// read.
Finding store_finding(const std::filesystem::path& dir, const std::optional<std::string>& error) {
  const std::filesystem::path file = store_file(dir);
  if (!error) return {Finding::Kind::Ok, "store " + file.string() + " opens", {}};
  return {Finding::Kind::Blocking, *error,
          "move it aside (mv " + file.string() + " " + file.string() +
              ".broken); the app makes a new one, with every setting at its start value"};
}

// visit hands the lambda the node as its concrete type, so one body prints strings, numbers and
// arrays alike. list_changed_keys compares values through this text.
std::string printed(const toml::node& node) {
  std::ostringstream text;
  node.visit([&text](const auto& leaf) { text << leaf; });
  return text.str();
}

// The keys of `table` whose values differ from the built-in example's (or that the example
// leaves unset), dotted, with their values as the file writes them.
void list_changed_keys(const toml::table& table, const toml::table& defaults,
                       const std::string& prefix, std::string& out) {
  for (const auto& [key, node] : table) {
    const std::string name = prefix + std::string(key.str());
    // A table is descended into and not listed itself; any other node, an array included, is
    // compared as a whole.
    if (const toml::table* inner = node.as_table()) {
      // defaults stays the root table at every depth, because name is already the full path: for
      // url inside [mqtt] the prefix "mqtt." gives "mqtt.url", which at_path follows from the
      // root. Passing an inner table here would make those lookups miss.
      list_changed_keys(*inner, defaults, name + ".", out);
      continue;
    }
    const toml::node* fallback = defaults.at_path(name).node();
    if (fallback != nullptr && printed(*fallback) == printed(node)) continue;
    out += (out.empty() ? "" : ", ") + name + " = " + printed(node);
  }
}

Finding check_config(const std::optional<std::filesystem::path>& file) {
  if (!file) {
    return {Finding::Kind::Ok, "configuration: no --config, every key at its default", {}};
  }
  // load_config decides whether the file is usable. The file is parsed again further down because
  // the comparison needs the keys as written, not the settled AppConfig.
  const Expected<AppConfig> loaded = load_config(*file);
  if (!loaded) {
    return {Finding::Kind::Blocking, loaded.error(),
            "correct the key it names (config/tvremote.example.toml has every key with its "
            "default), or start without --config"};
  }
  std::string set;
  try {
    list_changed_keys(toml::parse_file(file->string()), toml::parse(kExampleConfig), "", set);
  } catch (const toml::parse_error&) {
    // load_config read it; a file changed since is read again at the app's start.
  }
  return {Finding::Kind::Ok,
          "configuration " + file->string() + " parses; " +
              (set.empty() ? "every key at its default" : "not at their defaults: " + set),
          {}};
}

}  // namespace

// Returns at the first obstacle that would make the later steps pointless: no location, nothing
// there, not a directory, not private. Past those, the findings add up in found, the directory's
// own first and then its lock or store.
Findings check_data_dir(const std::optional<std::filesystem::path>& chosen) {
  const Expected<std::filesystem::path> located = locate_data_dir(chosen);
  if (!located) {
    return {{Finding::Kind::Blocking, located.error(), "name one with --data-dir DIR"}};
  }
  const std::filesystem::path& dir = *located;
  const std::string name = "data directory " + dir.string();
  std::error_code error;
  // symlink_status does not follow a link, so a link that points to a directory is reported as not
  // a directory. The error code keeps a missing path from throwing; exists(status) is then false.
  const std::filesystem::file_status status = std::filesystem::symlink_status(dir, error);
  if (!std::filesystem::exists(status)) {
    return {
        {Finding::Kind::Ok, name + " is not there yet; the app makes it (mode 0700) at start", {}}};
  }
  if (!std::filesystem::is_directory(status)) {
    return {{Finding::Kind::Blocking, name + " is not a directory",
             "move it away, or name another with --data-dir DIR"}};
  }
  // This comes before the store or the lock is touched, so a directory that fails it is not worked
  // in.
  if (const Expected<void> own = check_own_data_dir(dir); !own) {
    return {{Finding::Kind::Blocking, own.error(),
             "chmod go-w " + dir.string() + " (and chown it to you if it is another user's)"}};
  }
  Findings found{{Finding::Kind::Ok,
                  name + " is yours alone (mode " + mode_octal(status.permissions()) + ")",
                  {}}};
  // With the error code a failed lookup does not throw and counts as no store.
  const bool has_store = std::filesystem::exists(store_file(dir), error);
  if (const std::optional<RunningApp> running = find_running_app(dir)) {
    found.push_back({Finding::Kind::Ok,
                     name + " is held by the running tvremote (pid " +
                         std::to_string(running->pid) + ", " + running->url + ")",
                     {}});
    // The running app holds the directory, so its store is listed here instead of going through
    // open_app_data, which wants the lock for itself.
    const Expected<std::vector<StoredEntry>> listed = list_store(store_file(dir));
    found.push_back(store_finding(dir, listed ? std::nullopt : std::optional(listed.error())));
    return found;
  }
  if (!has_store) {
    // Without a store only the lock is tried. open_app_data is left out because it opens as the
    // app's start does, and that start is what makes a missing store.
    const Expected<InstanceLock> lock = InstanceLock::acquire(dir);
    if (!lock) {
      found.push_back({Finding::Kind::Blocking, lock.error(),
                       "stop the process that holds it, or name another --data-dir"});
    } else {
      found.push_back({Finding::Kind::Ok, "no store yet; the app makes it at start", {}});
    }
    return found;
  }
  // No app runs here: the store opens as the app's start opens it, lock first.
  const Expected<AppData> opened = open_app_data(dir);
  // A failed opening has two causes with different cures. If the lock is held, the advice is to
  // stop its holder; only when it is not held is the store blamed and the advice to move it aside
  // given.
  if (!opened && !InstanceLock::held_by_this_user(dir)) {
    found.push_back(store_finding(dir, opened.error()));
  } else if (!opened) {
    found.push_back({Finding::Kind::Blocking, opened.error(),
                     "stop the process that holds it, or name another --data-dir"});
  } else {
    found.push_back(store_finding(dir, std::nullopt));
  }
  return found;
}

Findings check_listen(const ListenAddress& listen,
                      const std::optional<std::filesystem::path>& data_dir) {
  const std::string name = "listen address " + listen.to_string();
  // Port 0 leaves the choice of port to the system, so there is no fixed address to try.
  if (listen.port == 0) return {{Finding::Kind::Ok, name + ": a free port is taken at start", {}}};
  const Expected<void> bound = WebServer::try_listen(listen);
  if (bound) return {{Finding::Kind::Ok, name + " is free", {}}};
  // The running app is looked up only once the address has proved to be taken, to tell the app's
  // own listening from another program's.
  const Expected<std::filesystem::path> dir = locate_data_dir(data_dir);
  const std::optional<RunningApp> running =
      dir ? find_running_app(*dir) : std::optional<RunningApp>();
  const std::string port = ":" + std::to_string(listen.port);
  // The colon is part of the comparison so that port 80 does not match a URL ending in :8080.
  if (running && running->url.ends_with(port)) {
    return {{Finding::Kind::Ok,
             name + " is held by the running tvremote (pid " + std::to_string(running->pid) +
                 "): open " + running->url + "/#token=" + running->token,
             {}}};
  }
  return {{Finding::Kind::Blocking, bound.error(),
           "stop the program that listens there (ss -ltnp 'sport = " + port +
               "' names it), or use --listen HOST:PORT with another port"}};
}

Findings run_doctor(const DoctorSetup& setup) {
  // A configuration that cannot be read is reported in its place; the other checks then
  // look at the command line over the defaults.
  Expected<AppConfig> settled = settle_config(setup.config_file, setup.data_dir, setup.listen,
                                              setup.ir, std::nullopt, setup.mqtt);
  Findings found;
  if (!settled) {
    // The second attempt drops the file, whose error check_config reports below. Without a file
    // the same inputs would only fail again, so the first error stands.
    if (setup.config_file) {
      settled = settle_config(std::nullopt, setup.data_dir, setup.listen, setup.ir, std::nullopt,
                              setup.mqtt);
    }
    if (!settled) {
      found.push_back({Finding::Kind::Blocking, settled.error(), "see tvremote --help"});
      // The checks below read through settled, so it must hold a value even when the command line
      // itself is unusable.
      settled = AppConfig{};
    }
  }
  const auto add = [&found](Findings more) {
    for (Finding& finding : more) found.push_back(std::move(finding));
  };
  add(check_transmitters(setup, settled->ir));
  // Receivers are checked from setup, not settled: --ir-receive is not among the values given to
  // settle_config.
  add(check_receivers(setup));
  add(check_data_dir(settled->data_dir));
  add(check_listen(settled->listen, settled->data_dir));
  found.push_back(check_config(setup.config_file));
  add(check_broker(*settled));
  return found;
}

int print_findings(const Findings& findings, std::ostream& out) {
  bool blocked = false;
  for (const Finding& finding : findings) {
    if (finding.kind == Finding::Kind::Ok) out << "ok       " << finding.what << '\n';
  }
  for (const Finding& finding : findings) {
    if (finding.kind == Finding::Kind::Ok) continue;
    // A plain Problem is printed but leaves the status at 0; a single Blocking finding makes it 1.
    blocked = blocked || finding.kind == Finding::Kind::Blocking;
    out << "problem  " << finding.what << '\n' << "  fix:   " << finding.fix << '\n';
  }
  return blocked ? 1 : 0;
}

// Building DoctorSetup from the options fills in its other members by default, so the user lookup
// happens here.
int check_machine(const DoctorOptions& options) {
  return print_findings(run_doctor(DoctorSetup{options}), std::cout);
}

}  // namespace tvremote
