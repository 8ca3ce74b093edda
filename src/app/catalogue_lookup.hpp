#pragma once

#include <string_view>

#include "platform/expected.hpp"

namespace tvremote {

// The Pronto text of catalogue key `key` (e.g. "CMD_TV_VOLUME_UP") for remote model `model`
// (1 or 2), for the command line: an error that tells the user what to do when the catalogue
// has no such key or the key has no entry for that model.
Expected<std::string_view> catalogue_code(std::string_view key, int model);

}  // namespace tvremote
