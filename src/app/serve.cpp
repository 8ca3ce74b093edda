/*
 * Adds no options: the body is empty and ignores both arguments.
 */
#include "app/commands.hpp"

namespace tvremote {

void add_serve_options(CLI::App&, CommandRunner&) {}

}  // namespace tvremote
