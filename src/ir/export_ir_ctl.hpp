#pragma once

// The catalogue as files for `ir-ctl --send`, one a key, in its keyword format: the carrier,
// then the pulses and spaces that the app sends, ending on a pulse.

#include <string>
#include <vector>

namespace tvremote {

struct ExportedFile {
  std::string name;  // "CMD_TV_VOLUME_UP.txt"
  std::string text;
};

// One file for each entry of `model` (1 or 2), in field order.
std::vector<ExportedFile> ir_ctl_files(int model);

}  // namespace tvremote
