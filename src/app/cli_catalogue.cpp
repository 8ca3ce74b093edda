/*
 * Defines the catalogue hook as an empty function: parser and runner stay unchanged.
 */
#include "app/commands.hpp"

namespace tvremote {

void add_catalogue_commands(CLI::App&, CommandRunner&) {}

}  // namespace tvremote
