# Writes the build's version and commit into OUTPUT at every build; the file changes (and what
# includes it is rebuilt) only when the commit does. A tree without git says so.
find_package(Git QUIET)
set(commit "")
if(GIT_FOUND)
  execute_process(
    COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} describe --always --dirty --tags
    OUTPUT_VARIABLE commit
    ERROR_QUIET
    OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(commit STREQUAL "")
  set(commit "unknown (built without git)")
endif()
file(WRITE ${OUTPUT}.tmp
  "// Written by cmake/write_build_info.cmake.\n"
  "#include \"app/cli/build_info.hpp\"\n"
  "namespace tvremote {\n"
  "const char* const kBuildVersion = \"${VERSION}\";\n"
  "const char* const kBuildCommit = \"${commit}\";\n"
  "}  // namespace tvremote\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUTPUT}.tmp ${OUTPUT})
file(REMOVE ${OUTPUT}.tmp)
