/*
 * Tells whether a descriptor is the journal's stream by parsing the two numbers in the text and
 * comparing them with the device and inode that fstat reports.
 */
#include "runtime/os/journal_stream.hpp"

#include <sys/stat.h>

#include <charconv>
#include <cstdint>
#include <string_view>

namespace tvremote {

bool is_journal_stream(int fd, const char* journal_stream) {
  if (journal_stream == nullptr) return false;
  const std::string_view text(journal_stream);
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  std::uintmax_t device = 0;
  std::uintmax_t inode = 0;
  const char* end = text.data() + text.size();
  const auto [device_end, device_error] = std::from_chars(text.data(), text.data() + colon, device);
  const auto [inode_end, inode_error] = std::from_chars(text.data() + colon + 1, end, inode);
  // Each number must fill its side of the colon: "8:12x" fails because parsing stops at the x,
  // "8:" because no digits follow.
  if (device_error != std::errc() || device_end != text.data() + colon ||
      inode_error != std::errc() || inode_end != end || colon + 1 == text.size()) {
    return false;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) return false;
  // An inode number is unique only within its device, so both must match.
  return static_cast<std::uintmax_t>(status.st_dev) == device &&
         static_cast<std::uintmax_t>(status.st_ino) == inode;
}

}  // namespace tvremote
