#include <iostream>
#include <memory>
#include <optional>

#include "app/cli/commands.hpp"
#include "app/data/data_dir.hpp"
#include "app/data/running_app.hpp"
#include "app/data/token_file.hpp"

namespace tvremote {
namespace {

constexpr int kRenewed = 0;
constexpr int kUnusable = 1;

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
  if (const std::optional<RunningApp> running = find_running_app(*dir)) {
    std::cout << "The running tvremote (pid " << running->pid
              << ") takes the old token until it is started again.\n";
  }
  return kRenewed;
}

}  // namespace

void add_token_command(CLI::App& app, CommandRunner& run) {
  auto data_dir = std::make_shared<std::optional<std::filesystem::path>>();
  auto renew = std::make_shared<bool>(false);
  CLI::App* token = app.add_subcommand(
      "token", "Manage the access token that the page's address carries, kept across restarts");
  token
      ->add_flag("--new", *renew,
                 "Make a new token: every page must be opened again at the new address")
      ->required();
  token->add_option("--data-dir", *data_dir, kDataDirOptionHelp);
  // The flag is written while the command line is parsed, after this returns: the callback keeps
  // it alive.
  token->callback([&run, data_dir, renew] {
    run = [data_dir, renew] { return *renew ? renew_token(*data_dir) : kBadInputStatus; };
  });
}

}  // namespace tvremote
