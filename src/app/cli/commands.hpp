#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tvremote {

// What each command does once its command line is read (command_line.cpp reads it); each
// returns the exit status.

// The exit status when a key, model, Pronto text or IR setting named on the command line is
// not usable.
inline constexpr int kBadInputStatus = 2;

// codes [--shared-frames], code KEY [--model N], decode PRONTO, decode --file FILE.
int print_codes(bool shared_frames);
int print_code(const std::string& key, int model);
int decode_code(const std::string& pronto);
int decode_recording_file(const std::string& path);

// identify --file FILE.
int identify_recording_file(const std::string& path);

// send KEY [--model N] | --pronto CODE | --pulses FILE | --learned NAME.
struct SendOptions {
  std::optional<std::string> key;
  std::optional<std::string> pronto;
  std::optional<std::filesystem::path> pulses;
  std::optional<std::string> learned;
  // None: a running app sends its stored model's code; a send on its own sends model 1.
  std::optional<int> model;
  // None: "auto"; a running app uses its own emitter either way.
  std::optional<std::string> ir;
  std::optional<std::filesystem::path> data_dir;
};
int send_key(const SendOptions& options);

// learn NAME [--timeout S] [--data-dir DIR]: a key of the TV's own remote, learned by the
// running app.
struct LearnOptions {
  std::string name;
  int timeout_s = 60;
  std::optional<std::filesystem::path> data_dir;
};
int learn_key(const LearnOptions& options);

struct ExportOptions {
  std::string format;  // one of export_formats()
  int model = 1;
  std::string output;
};
std::vector<std::string> export_formats();
int export_catalogue(const ExportOptions& options);

// prefs [--data-dir DIR].
int list_prefs(const std::optional<std::filesystem::path>& data_dir);

// token --new [--data-dir DIR].
int renew_token(const std::optional<std::filesystem::path>& data_dir);

// doctor [--config FILE] [--data-dir DIR] [--listen HOST:PORT] [--ir SETTING] [--ir-receive
// SETTING]: what stands between this machine and a working remote.
struct DoctorOptions;
int check_machine(const DoctorOptions& options);

// No command: the app itself.
struct ServeOptions {
  std::optional<std::filesystem::path> config_file;
  std::optional<std::filesystem::path> data_dir;
  std::optional<std::string> listen;
  std::optional<std::string> ir;
  std::optional<std::string> scene;
  std::optional<std::filesystem::path> lircd_socket;
  std::optional<std::string> lircd_listen;
  std::optional<std::string> ir_receive;
  std::optional<std::string> mqtt;
  bool debug = false;
  bool frame_locked = false;
};
int serve(const ServeOptions& options);

}  // namespace tvremote
