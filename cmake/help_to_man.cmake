# Writes manual pages for a command-line program from its own --help output,
# so the pages always say what the program does: one page for the program
# and one per subcommand (`cv1 edid generate` becomes cv1-edid-generate.1),
# found by following the "Subcommands:" lists of the help texts.
#
# cmake -DPROGRAM=path/to/cv1 -DNAME=cv1 -DVERSION=2.10 -DOUTPUT_DIR=dir
#       -DSOURCE="ZorvanC_V1" -P help_to_man.cmake

foreach(required PROGRAM NAME VERSION OUTPUT_DIR SOURCE)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "help_to_man.cmake: -D${required}=... is missing")
  endif()
endforeach()

# Text as roff shows it literally: backslashes escaped, hyphens as minus signs
# (so that options can be copied), and no line taken for a request.
function(roff_literal text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# `words` is the subcommand path, a list (empty for the program itself).
function(write_page words)
  execute_process(COMMAND ${PROGRAM} ${words} --help
    OUTPUT_VARIABLE help RESULT_VARIABLE result ERROR_VARIABLE problem)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "help_to_man.cmake: '${PROGRAM} ${words} --help' failed (${result}): ${problem}")
  endif()

  list(JOIN words "-" dashed)
  if(words)
    set(title "${NAME}-${dashed}")
  else()
    set(title "${NAME}")
  endif()

  # The first line says what the command does ("cv1: text" or just text);
  # the rest, from "Usage:" on, is shown as the program prints it, with the
  # path it was started by replaced by its name.
  string(REGEX MATCH "^[^\n]*" summary "${help}")
  string(REGEX REPLACE "^${NAME}: " "" summary "${summary}")
  string(FIND "${help}" "Usage:" usage_at)
  if(usage_at LESS 0)
    message(FATAL_ERROR "help_to_man.cmake: no 'Usage:' in the help of '${NAME} ${words}'")
  endif()
  string(SUBSTRING "${help}" ${usage_at} -1 body)
  string(REGEX REPLACE "^Usage: [^ \n]+" "Usage: ${NAME}" body "${body}")
  string(STRIP "${body}" body)

  roff_literal("${summary}" summary_roff)
  roff_literal("${title}" title_roff)
  roff_literal("${body}" body_roff)
  string(TOUPPER "${title}" upper_title)
  set(page ".TH ${upper_title} 1 \"\" \"${SOURCE} ${VERSION}\" \"User Commands\"\n")
  string(APPEND page ".SH NAME\n${title_roff} \\- ${summary_roff}\n")
  string(APPEND page ".SH DESCRIPTION\n.nf\n${body_roff}\n.fi\n")

  # Subcommands: the lines of the "Subcommands:" block that start with a
  # name; each gets its own page.
  set(subpages "")
  string(REGEX MATCH "\nSubcommands:\n(  [^\n]*\n?)+" block "${help}")
  string(REGEX MATCHALL "\n  [a-z0-9][a-z0-9_-]*" names "${block}")
  foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    set(child ${words} ${name})
    write_page("${child}")
    list(JOIN child "-" child_dashed)
    list(APPEND subpages "${NAME}-${child_dashed}")
  endforeach()

  set(see_also "")
  if(words)
    list(APPEND see_also "${NAME}")
  endif()
  list(APPEND see_also ${subpages})
  if(see_also)
    list(TRANSFORM see_also REPLACE "-" "\\\\-")
    list(TRANSFORM see_also APPEND " (1)")
    list(TRANSFORM see_also PREPEND ".BR ")
    list(JOIN see_also "\n" see_also_lines)
    string(APPEND page ".SH SEE ALSO\n${see_also_lines}\n")
  endif()
  file(WRITE "${OUTPUT_DIR}/${title}.1" "${page}")
endfunction()

file(MAKE_DIRECTORY "${OUTPUT_DIR}")
write_page("")
