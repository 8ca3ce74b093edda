/*
 * Replaces the access token kept in the data directory and tells the user what that means for open
 * pages and for an app already running. The directory is prepared first, because the token is kept
 * in it.
 */
#include <iostream>
#include <optional>

#include "app/cli/commands.hpp"
#include "app/data/data_dir.hpp"
#include "app/data/running_app.hpp"
#include "app/data/token_file.hpp"

namespace tvremote {
namespace {

constexpr int kRenewed = 0;
constexpr int kUnusable = 1;

}  // namespace

// The token itself is not shown: the app prints its address, token included, when it starts.
int renew_token(const std::optional<std::filesystem::path>& chosen) {
  const Expected<std::filesystem::path> dir = prepare_data_dir(chosen);
  if (!dir) {
    std::cerr << "tvremote: " << dir.error() << '\n';
    return kUnusable;
  }
  const Expected<AccessToken> token = renew_kept_token(*dir);
  if (!token) {
    std::cerr << "tvremote: " << token.error() << '\n';
    return kUnusable;
  }
  std::cout << "tvremote: a new access token is kept in " << token_file(*dir).string()
            << ".\nPages opened with the old one no longer reach tvremote: open the address it "
               "prints at its next start in each browser again.\n";
  // Looked up only after the new token is kept, and only to add a notice: the exit status is
  // kRenewed either way.
  if (const std::optional<RunningApp> running = find_running_app(*dir)) {
    std::cout << "The running tvremote (pid " << running->pid
              << ") takes the old token until it is started again.\n";
  }
  return kRenewed;
}

}  // namespace tvremote
