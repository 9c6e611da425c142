# Writes the list of the program's view-controller classes: every class defined in the given
# headers whose name contains "ViewController", in the order of the headers and, within one, of
# the definitions. C++ keeps no list of a program's classes at run time, so the build makes one
# from the sources.
#   cmake -DHEADER_LIST=<file with one header path a line> -DOUTPUT=<generated .cpp>
#         -P ViewControllerClassList.cmake
cmake_minimum_required(VERSION 3.25)

foreach(required HEADER_LIST OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "ViewControllerClassList.cmake: ${required} is not set")
  endif()
endforeach()

# The text of a header without its comments (a class named in a comment is no class).
function(strip_comments text out)
  set(kept "")
  while(TRUE)
    string(FIND "${text}" "/*" block)
    string(FIND "${text}" "//" line)
    if(block EQUAL -1 AND line EQUAL -1)
      break()
    endif()
    if(line EQUAL -1 OR (NOT block EQUAL -1 AND block LESS line))
      string(SUBSTRING "${text}" 0 ${block} before)
      math(EXPR after_open "${block} + 2")
      string(SUBSTRING "${text}" ${after_open} -1 rest)
      string(FIND "${rest}" "*/" close)
      if(close EQUAL -1)
        set(rest "")
      else()
        math(EXPR after_close "${close} + 2")
        string(SUBSTRING "${rest}" ${after_close} -1 rest)
      endif()
      string(APPEND kept "${before} ")
    else()
      string(SUBSTRING "${text}" 0 ${line} before)
      string(SUBSTRING "${text}" ${line} -1 rest)
      string(FIND "${rest}" "\n" end)
      if(end EQUAL -1)
        set(rest "")
      else()
        string(SUBSTRING "${rest}" ${end} -1 rest)
      endif()
      string(APPEND kept "${before}")
    endif()
    set(text "${rest}")
  endwhile()
  set(${out} "${kept}${text}" PARENT_SCOPE)
endfunction()

set(space "[ \t\r\n]")
set(name "[A-Za-z_][A-Za-z0-9_]*")
file(STRINGS "${HEADER_LIST}" headers)
set(entries "")
foreach(header IN LISTS headers)
  file(READ "${header}" text)
  # CMake's lists split at ";" and group within brackets: neither matters to a class's name.
  string(REGEX REPLACE "[][;\\\\]" " " text "${text}")
  strip_comments("${text}" text)
  # A definition: "class Name", maybe "final", then its bases or its body. A declaration ends
  # in ";" and an enum class is no class: neither matches.
  string(REGEX MATCHALL "(^|[^A-Za-z0-9_])(enum${space}+)?class${space}+${name}${space}*(final${space}*)?[:{]"
         definitions "${text}")
  foreach(definition IN LISTS definitions)
    string(REGEX REPLACE ".*class${space}+(${name}).*" "\\1" class "${definition}")
    if(class MATCHES "ViewController" AND NOT definition MATCHES "enum${space}+class")
      string(APPEND entries "        QStringLiteral(\"${class}\"),\n")
    endif()
  endforeach()
endforeach()

set(content "// Made by the build (app/ViewControllerClassList.cmake) from the headers of app/.
#include \"app/ui/ViewControllerClassList.h\"

QStringList viewControllerClassList()
{
    return {
${entries}    };
}
")
# Written only when it changes, so that an unrelated header's edit compiles nothing again.
set(previous "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
endif()
if(NOT previous STREQUAL content)
  file(WRITE "${OUTPUT}" "${content}")
endif()
