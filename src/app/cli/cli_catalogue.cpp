/*
 * Adds the `codes`, `code` and `decode` subcommands. Parsing does none of their work: a
 * subcommand's callback only stores a closure in `run`, and the output comes when that closure is
 * called, its int result being the status. The print functions here send results to stdout and
 * errors to stderr, so piped output holds results only.
 */
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "app/catalogue_lookup.hpp"
#include "app/cli/commands.hpp"
#include "ir/code_list.hpp"
#include "ir/ir_decode.hpp"
#include "ir/pronto.hpp"
#include "ir/shared_frames.hpp"

namespace tvremote {
namespace {

int print_codes(bool shared_frames) {
  if (shared_frames) {
    std::cout << shared_frames_markdown();
    return 0;
  }
  for (const CodeField& field : CodeList::fields()) {
    for (std::size_t i = 0; i < field.codes.size(); ++i) {
      // The model is printed counting from 1, as catalogue_code expects it, so the first two
      // fields of a line can be given to `code` unchanged.
      std::cout << field.name << '\t' << i + 1 << '\t' << field.codes[i] << '\n';
    }
  }
  return 0;
}

int print_code(const std::string& key, int model) {
  const Expected<std::string_view> code = catalogue_code(key, model);
  if (!code) {
    std::cerr << "tvremote: " << code.error() << '\n';
    return kBadInputStatus;
  }
  std::cout << *code << '\n';
  return 0;
}

int decode_code(const std::string& text) {
  auto signal = pronto_to_signal(text);
  if (!signal) {
    std::cerr << "tvremote: not a valid Pronto code: " << signal.error() << '\n';
    return kBadInputStatus;
  }
  auto frame = decode_ir_signal(*signal);
  // Valid Pronto text can still hold a signal the decoder cannot read, so the carrier, already
  // known by now, is reported with the error.
  if (!frame) {
    std::cerr << "tvremote: carrier " << signal->carrier_hz
              << " Hz, but the signal cannot be decoded: " << frame.error() << '\n';
    return kBadInputStatus;
  }
  std::cout << "carrier " << signal->carrier_hz << " Hz\n" << describe_frame(*frame) << '\n';
  return 0;
}

}  // namespace

void add_catalogue_commands(CLI::App& app, CommandRunner& run) {
  // The parser writes to this after the function has returned, so it cannot be a local variable.
  // The callback and the stored command share ownership of it.
  auto shared_frames = std::make_shared<bool>(false);
  CLI::App* codes = app.add_subcommand(
      "codes", "Print every catalogue entry, one a line: KEY<TAB>MODEL<TAB>PRONTO");
  codes->add_flag("--shared-frames", *shared_frames,
                  "Instead, a Markdown table of the keys whose codes carry the same frame, and "
                  "the name lircd reports for each with the lircd export loaded");
  // `run` is captured by reference and must still exist when `app` parses.
  codes->callback(
      [&run, shared_frames] { run = [shared_frames] { return print_codes(*shared_frames); }; });

  struct CodeOptions {
    std::string key;
    int model = 1;
  };
  auto code_options = std::make_shared<CodeOptions>();
  CLI::App* code = app.add_subcommand("code", "Print the Pronto text of one catalogue entry");
  add_key_options(*code, code_options->key, code_options->model);
  code->callback([&run, code_options] {
    run = [code_options] { return print_code(code_options->key, code_options->model); };
  });

  struct DecodeOptions {
    std::string pronto;
    std::string file;
  };
  auto decode_options = std::make_shared<DecodeOptions>();
  CLI::App* decode = app.add_subcommand(
      "decode",
      "Print the carrier of a Pronto code and the frame it carries, or the frames of a recording "
      "and the catalogue entries that carry them; exit 2 if none");
  CLI::Option* pronto = decode->add_option("PRONTO", decode_options->pronto,
                                           "Pronto hex text, quoted as one argument");
  CLI::Option* file = decode->add_option("--file", decode_options->file,
                                         "A recording of ir-ctl --receive or mode2 (text)");
  pronto->excludes(file);
  // Exactly one option is required, so a bare `decode` is refused during parsing and the callback
  // can assume that either the text or the file was given.
  decode->require_option(1);
  decode->callback([&run, decode_options, file] {
    // The choice is read from `file` now and kept as a bool, so the stored command does not depend
    // on an option object that belongs to `app`.
    run = [decode_options, from_file = file->count() > 0] {
      return from_file ? decode_recording_file(decode_options->file)
                       : decode_code(decode_options->pronto);
    };
  });
}

}  // namespace tvremote
