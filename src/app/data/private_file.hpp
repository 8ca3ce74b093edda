#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/expected.hpp"

namespace tvremote {

// Whether the text must be on the disk before the write returns: a file that describes only
// this running process is worthless after a power loss, and a sync costs a start a millisecond.
enum class FileSync { ToDisk, NotNeeded };

// Writes `text` to `file`, readable by this user alone (mode 0600), atomically: a reader finds
// the old file or the new one, never half of one.
Expected<void> write_private_file(const std::filesystem::path& file, const std::string& text,
                                  FileSync sync = FileSync::ToDisk);

// The text of `file` when it is a regular file of this user's that nobody else may read; none
// when it is missing. Any other file is an error that says why: it is not to be trusted with a
// secret.
Expected<std::optional<std::string>> read_private_file(const std::filesystem::path& file);

}  // namespace tvremote
