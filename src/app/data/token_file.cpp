#include "app/data/token_file.hpp"

#include <optional>
#include <string>

#include "app/data/private_file.hpp"

namespace tvremote {

std::filesystem::path token_file(const std::filesystem::path& data_dir) {
  return data_dir / "tvremote.token";
}

Expected<AccessToken> renew_kept_token(const std::filesystem::path& data_dir) {
  AccessToken token = AccessToken::generate();
  TRY(write_private_file(token_file(data_dir), token.value() + "\n"));
  return token;
}

Expected<AccessToken> kept_token(const std::filesystem::path& data_dir) {
  const std::filesystem::path file = token_file(data_dir);
  const Expected<std::optional<std::string>> text = read_private_file(file);
  constexpr std::string_view kRenew = "; tvremote token --new makes a new one";
  if (!text) return Error{text.error() + std::string(kRenew)};
  if (!*text) return renew_kept_token(data_dir);
  std::string_view line = **text;
  if (line.ends_with('\n')) line.remove_suffix(1);
  std::optional<AccessToken> token = AccessToken::parse(line);
  if (!token) {
    return Error{file.string() + ": not an access token (32 hex digits)" + std::string(kRenew)};
  }
  return *std::move(token);
}

}  // namespace tvremote
