#pragma once

#include <filesystem>
#include <string_view>

namespace tvremote {

// Puts `text` at `path` whole or not at all: written to a new temporary file beside it (created
// exclusively, so nothing already at that name, a link included, is followed or overwritten),
// then renamed over it. An existing file keeps its mode; a new one gets the umask's. Refuses a
// `path` that exists and is not a regular file (a device, a directory, a symbolic link), since
// renaming over it would not write where it leads. Failures are told on standard error.
bool replace_file(const std::filesystem::path& path, std::string_view text);

// Whether replace_file would take `path`, judged now; tells why not on standard error. For a
// set of files written together, so that a name that is not a file stops the set before any is
// written.
bool can_replace(const std::filesystem::path& path);

}  // namespace tvremote
