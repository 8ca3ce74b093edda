/*
 * Makes, reads and compares access tokens. generate() and parse() keep to one format, 32 lowercase
 * hex digits, so a token written out by the first can be read back by the second.
 */
#include "web/access_token.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace tvremote {

AccessToken AccessToken::generate() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // getrandom may deliver fewer bytes than asked for, so each round continues after the bytes
    // already filled. A call interrupted by a signal is repeated.
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("cannot make an access token: the kernel gave no random bytes");
    }
    filled += static_cast<std::size_t>(got);
  }
  constexpr std::string_view kHex = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : bytes) {
    // The high half of the byte comes first: 0x3a gives "3a". Sixteen bytes make the 32 characters
    // that parse() demands.
    text += kHex[byte >> 4];
    text += kHex[byte & 0x0f];
  }
  return AccessToken(std::move(text));
}

std::optional<AccessToken> AccessToken::parse(std::string_view text) {
  constexpr std::size_t kLength = 32;
  if (text.size() != kLength) return std::nullopt;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  return AccessToken(std::string(text));
}

// A token built from an empty string matches nothing, not even an empty candidate.
bool AccessToken::matches(std::string_view candidate) const {
  // The length is no secret (it is fixed); the content is compared without an early exit.
  if (candidate.size() != value_.size() || value_.empty()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < value_.size(); ++i) {
    // XOR leaves a nonzero value where two characters differ, and OR keeps it, so the result is 0
    // only when all positions agree.
    difference |= static_cast<unsigned char>(value_[i] ^ candidate[i]);
  }
  return difference == 0;
}

}  // namespace tvremote
