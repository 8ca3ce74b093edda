/*
 * Writes one model's catalogue in a form that another IR tool reads. Formats of a single file are
 * looked up in a table and go to standard output or to one file; ir-ctl takes its own path, since
 * it makes one file per key in a directory. The format name must have been checked before
 * export_catalogue runs, which the option's IsMember check does.
 */
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/cli/commands.hpp"
#include "app/cli/replace_file.hpp"
#include "ir/export_csv.hpp"
#include "ir/export_flipper.hpp"
#include "ir/export_ir_ctl.hpp"
#include "ir/export_lircd.hpp"

namespace tvremote {
namespace {

constexpr int kWriteFailed = 1;

struct ExportOptions {
  std::string format;
  int model = 1;
  std::string output;
};

using SingleFileWriter = std::string (*)(int model);

// Feeds both the check of --format and the choice of writer, so a format added here is accepted
// and run without another change.
const std::map<std::string, SingleFileWriter, std::less<>> kSingleFileFormats{
    {"flipper", flipper_file},
    {"lircd", lircd_file},
    {"csv", csv_file},
    {"csv-full", csv_full_file},
};
constexpr const char* kDirectoryFormat = "ir-ctl";
constexpr std::string_view kStandardOutput = "-";

int export_directory(const ExportOptions& options) {
  if (options.output.empty()) {
    std::cerr << "tvremote: --format ir-ctl writes one file per key: name a directory with "
                 "--output DIR\n";
    return kBadInputStatus;
  }
  const std::filesystem::path directory(options.output);
  // With an error_code a failure comes back as a message instead of an exception; a directory that
  // already exists is no error.
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) {
    std::cerr << "tvremote: cannot make the directory " << directory.string() << ": "
              << error.message() << '\n';
    return kWriteFailed;
  }
  const std::vector<ExportedFile> files = ir_ctl_files(options.model);
  // Every target is checked before the first is written, so a refusal for the last file comes
  // while none has been replaced yet.
  for (const ExportedFile& file : files) {
    if (!can_replace(directory / file.name)) return kWriteFailed;
  }
  for (const ExportedFile& file : files) {
    if (!replace_file(directory / file.name, file.text)) return kWriteFailed;
  }
  return 0;
}

// The database layout has no row for some entries; say which, so none goes missing unnoticed.
void note_left_out(const ExportOptions& options) {
  if (options.format != "csv") return;
  const std::vector<std::string_view> keys = csv_left_out(options.model);
  if (keys.empty()) return;
  std::cerr << "tvremote: left out " << keys.size()
            << " keys whose RC6 frame sets MCE's toggle bit, which this layout has no column for "
               "(--format csv-full has them):";
  for (std::string_view key : keys) std::cerr << ' ' << key;
  std::cerr << '\n';
}

int export_catalogue(const ExportOptions& options) {
  if (options.format == kDirectoryFormat) return export_directory(options);
  note_left_out(options);
  // Dereferenced without a test for end(): the parser lets through only ir-ctl, handled above, and
  // the table's own names.
  const std::string text = kSingleFileFormats.find(options.format)->second(options.model);
  if (options.output.empty() || options.output == kStandardOutput) {
    std::cout << text << std::flush;
    // The flush comes first, because a failed write may show only once the buffer is written out.
    return std::cout ? 0 : kWriteFailed;
  }
  return replace_file(options.output, text) ? 0 : kWriteFailed;
}

}  // namespace

void add_export_command(CLI::App& app, CommandRunner& run) {
  auto options = std::make_shared<ExportOptions>();
  CLI::App* command = app.add_subcommand(
      "export",
      "Write the catalogue of one model for other IR tools: flipper, lircd, ir-ctl, csv, "
      "csv-full");
  // The list becomes ir-ctl, then the map's keys in sorted order: csv, csv-full, flipper, lircd.
  std::vector<std::string> formats{kDirectoryFormat};
  for (const auto& [name, writer] : kSingleFileFormats) formats.push_back(name);
  command->add_option("--format", options->format, "The tool to write for")
      ->required()
      ->check(CLI::IsMember(formats));
  command->add_option("--model", options->model, "Remote model, 1 or 2 (default 1)")
      ->check(CLI::Range(1, 2));
  command->add_option(
      "--output", options->output,
      "The file to write (default or -: standard output); for ir-ctl, the directory");
  command->callback([&run, options] { run = [options] { return export_catalogue(*options); }; });
}

}  // namespace tvremote
