/*
 * Defines the send hook as an empty function: parser and runner stay unchanged.
 */
#include "app/commands.hpp"

namespace tvremote {

void add_send_command(CLI::App&, CommandRunner&) {}

}  // namespace tvremote
