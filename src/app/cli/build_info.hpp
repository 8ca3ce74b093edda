#pragma once

namespace tvremote {

// The program's version and the commit it was built from (git describe at build time), written
// by the build into a generated source.
extern const char* const kBuildVersion;
extern const char* const kBuildCommit;

}  // namespace tvremote
