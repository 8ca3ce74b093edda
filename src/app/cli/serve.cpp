#include <iostream>
#include <memory>

#include "app/cli/commands.hpp"
#include "app/cli/served_app.hpp"

namespace tvremote {
namespace {

constexpr int kCannotStart = 1;

}  // namespace

int serve(const ServeOptions& options) {
  Expected<std::unique_ptr<ServedApp>> app = ServedApp::start(options);
  if (!app) {
    std::cerr << "tvremote: " << app.error() << '\n';
    return kCannotStart;
  }
  return app.value()->run();
}

}  // namespace tvremote
