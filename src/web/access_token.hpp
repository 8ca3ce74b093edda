#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tvremote {

// The secret every request must carry. Kept across restarts; it appears only in the start line
// on the console and in private files, never in the log.
class AccessToken {
 public:
  // 128 random bits from the kernel, as 32 lowercase hex digits. Throws std::runtime_error
  // when the kernel has no randomness to give.
  static AccessToken generate();
  explicit AccessToken(std::string value) : value_(std::move(value)) {}
  // A token as generate() writes it; none for any other text.
  static std::optional<AccessToken> parse(std::string_view text);

  const std::string& value() const { return value_; }
  // Takes the same time whatever the candidate has in common with the token, so the token
  // cannot be guessed a character at a time.
  bool matches(std::string_view candidate) const;

 private:
  std::string value_;
};

}  // namespace tvremote
