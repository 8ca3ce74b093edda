#pragma once

#include <filesystem>

#include "platform/expected.hpp"
#include "web/access_token.hpp"

namespace tvremote {

// The access token is kept in the data directory, readable by this user alone, so that the
// address a page was opened at (a bookmark, a home-screen icon) stays good across restarts.

// The kept token; a new one is made and kept when there is none. Fails, naming the file, when
// it cannot be read or written, others may read it, or it holds no token.
Expected<AccessToken> kept_token(const std::filesystem::path& data_dir);
// A new token in place of the kept one.
Expected<AccessToken> renew_kept_token(const std::filesystem::path& data_dir);

std::filesystem::path token_file(const std::filesystem::path& data_dir);

}  // namespace tvremote
