/*
 * Prints catalogue entries and decodes a single Pronto text. Results go to standard output and
 * messages to standard error, so a pipe receives data alone; each function returns the exit
 * status, 0 or kBadInputStatus.
 */
#include <iostream>
#include <string>
#include <string_view>

#include "app/catalogue_lookup.hpp"
#include "app/cli/commands.hpp"
#include "ir/code_list.hpp"
#include "ir/ir_decode.hpp"
#include "ir/pronto.hpp"
#include "ir/shared_frames.hpp"

namespace tvremote {

int print_codes(bool shared_frames) {
  if (shared_frames) {
    std::cout << shared_frames_markdown();
    return 0;
  }
  for (const CodeField& field : CodeList::fields()) {
    for (std::size_t i = 0; i < field.codes.size(); ++i) {
      // Models count from 1 and the list from 0: codes[0] is printed as model 1.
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
  // A well-formed code can still carry a frame that cannot be decoded, so this message keeps the
  // carrier already found.
  auto frame = decode_ir_signal(*signal);
  if (!frame) {
    std::cerr << "tvremote: carrier " << signal->carrier_hz
              << " Hz, but the signal cannot be decoded: " << frame.error() << '\n';
    return kBadInputStatus;
  }
  std::cout << "carrier " << signal->carrier_hz << " Hz\n" << describe_frame(*frame) << '\n';
  return 0;
}

}  // namespace tvremote
