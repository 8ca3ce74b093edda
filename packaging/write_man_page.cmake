# Writes the man page from the program's own help: help2man makes it from `--help` and
# `--version`, and each subcommand's `--help` becomes a part of its COMMANDS section, so the page
# says what the program it was built with says.
# Usage: cmake -DPROGRAM=... -DHELP2MAN=... -DVERSION=... -DOUTPUT=... -P write_man_page.cmake
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${status}")
endif()

string(FIND "${help}" "Subcommands:" at)
string(SUBSTRING "${help}" ${at} -1 listed)
string(REGEX MATCHALL "\n  [a-z][a-z-]*" names "${listed}")

set(include "[COMMANDS]\n")
foreach(name IN LISTS names)
  string(STRIP "${name}" name)
  execute_process(COMMAND ${PROGRAM} ${name} --help OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${name} --help failed: ${status}")
  endif()
  # roff: a backslash is \e, and a line that starts with a dot or a quote is text, not a request;
  # for help2man, a line that starts with a bracket is text, not a section of the include.
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'[])" "\\1\\\\&\\2" text "${text}")
  string(APPEND include ".SS ${name}\n.nf\n${text}.fi\n")
endforeach()
file(WRITE ${OUTPUT}.h2m "${include}")

execute_process(
  COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=1
          "--name=an infrared remote control for TV sets, served as a web page"
          --version-string=${VERSION} --include=${OUTPUT}.h2m --output=${OUTPUT} ${PROGRAM}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed: ${status}")
endif()
