# SPDX-License-Identifier: GPL-3.0-or-later
# The texts that describe Velmor outside the program, made at build time
# from the README's introduction (its first paragraph) and from velmor-tool
# itself (its sub-commands as its --help lists them, and each one's --help),
# so that none of them can say less than the program does:
#
#   cmake -DREADME=README.md -DTOOL=bin/velmor-tool -DTEMPLATES=resources
#         -DOUT=dir [-DMETAINFO=out.xml -DVELMOR_APP_ID=... -DPROJECT_VERSION=...
#         -DPROJECT_HOMEPAGE_URL=... -DVELMOR_RELEASE_DATE=...]
#         -P package_texts.cmake
#
# writes OUT/description.txt (the Debian package's long description),
# OUT/velmor.h2m and OUT/velmor-tool.h2m (the help2man include files of the
# manual pages, from TEMPLATES/*.h2m) and, with METAINFO, the AppStream
# metainfo from TEMPLATES/velmor.metainfo.xml.in.
cmake_minimum_required(VERSION 3.22)
foreach(required README TOOL TEMPLATES OUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "package_texts.cmake: ${required} is not set")
  endif()
endforeach()

# CMake lists split at ";", not at "\;" and not inside "[...]"; the texts
# keep those characters as stand-ins until they are written.
function(velmor_protect out text)
  string(REPLACE "\\" "<velmor-backslash>" text "${text}")
  string(REPLACE ";" "<velmor-semicolon>" text "${text}")
  string(REPLACE "[" "<velmor-open>" text "${text}")
  string(REPLACE "]" "<velmor-close>" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
function(velmor_unprotect out text)
  string(REPLACE "<velmor-backslash>" "\\" text "${text}")
  string(REPLACE "<velmor-semicolon>" ";" text "${text}")
  string(REPLACE "<velmor-open>" "[" text "${text}")
  string(REPLACE "<velmor-close>" "]" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
# The lines of `text`, protected, as a list.
function(velmor_lines out text)
  velmor_protect(text "${text}")
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# --- The README's introduction: the first paragraph after the title, as
# plain text on one line (Markdown's code marks, emphasis and links undone).
file(READ "${README}" readme)
string(REPLACE "\r" "" readme "${readme}")
if(NOT readme MATCHES "^#[^\n]*\n+([^\n#!<][^\n]*(\n[^\n]+)*)")
  message(FATAL_ERROR "${README}: no introduction after the title")
endif()
set(intro "${CMAKE_MATCH_1}")
string(REGEX REPLACE "!\\[[^]\n]*\\]\\([^)\n]*\\)" "" intro "${intro}")
string(REGEX REPLACE "\\[([^]\n]*)\\]\\([^)\n]*\\)" "\\1" intro "${intro}")
string(REPLACE "`" "" intro "${intro}")
string(REPLACE "**" "" intro "${intro}")
string(REGEX REPLACE "[ \t\n]+" " " intro "${intro}")
string(STRIP "${intro}" intro)

# --- The sub-commands, as velmor-tool's own help lists them: the lines of
# its "Subcommands:" section, a name at the indent and its summary (which
# may go on, further indented, on the next lines).
execute_process(COMMAND "${TOOL}" --help OUTPUT_VARIABLE tool_help RESULT_VARIABLE rc
  ERROR_VARIABLE tool_error)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TOOL} --help failed (${rc}): ${tool_error}")
endif()
velmor_lines(help_lines "${tool_help}")
set(names)
set(name "")
set(in_list FALSE)
foreach(line IN LISTS help_lines)
  if(line MATCHES "^(Subcommands|SUBCOMMANDS|Sub-commands):$")
    set(in_list TRUE)
  elseif(in_list AND line MATCHES "^  ([a-z][a-z0-9_-]*)( +(.*))?$")
    set(name "${CMAKE_MATCH_1}")
    list(APPEND names "${name}")
    string(STRIP "${CMAKE_MATCH_3}" "summary_${name}")
  elseif(in_list AND NOT name STREQUAL "" AND line MATCHES "^   +([^ ].*)$")
    string(APPEND "summary_${name}" " ${CMAKE_MATCH_1}")
    string(STRIP "${summary_${name}}" "summary_${name}")
  else()
    set(in_list FALSE)
  endif()
endforeach()
if(NOT names)
  message(FATAL_ERROR "${TOOL} --help lists no sub-commands:\n${tool_help}")
endif()
foreach(name IN LISTS names)
  execute_process(COMMAND "${TOOL}" ${name} --help OUTPUT_VARIABLE "help_${name}"
    RESULT_VARIABLE rc ERROR_VARIABLE tool_error)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${TOOL} ${name} --help failed (${rc}): ${tool_error}")
  endif()
  if("${summary_${name}}" STREQUAL "")  # the first line of its own help, then
    string(REGEX MATCH "^[^\n]*" "summary_${name}" "${help_${name}}")
    velmor_protect("summary_${name}" "${summary_${name}}")
  endif()
endforeach()
string(REPLACE ";" ", " name_list "${names}")

# --- The Debian long description: paragraphs wrapped at 79 columns, the
# sub-commands as an indented list (shown as it stands). CPack puts the
# synopsis before it and the leading space before every line.
function(velmor_wrap out text first rest)
  velmor_protect(text "${text}")
  string(REGEX MATCHALL "[^ ]+" words "${text}")
  set(result "")
  set(line "${first}")
  set(empty TRUE)
  foreach(word IN LISTS words)
    velmor_unprotect(plain "${line} ${word}")
    string(LENGTH "${plain}" width)
    if(NOT empty AND width GREATER 78)
      string(APPEND result "${line}\n")
      set(line "${rest}${word}")
    elseif(empty)
      set(line "${line}${word}")
    else()
      set(line "${line} ${word}")
    endif()
    set(empty FALSE)
  endforeach()
  velmor_unprotect(result "${result}${line}\n")
  set(${out} "${result}" PARENT_SCOPE)
endfunction()
velmor_wrap(debian "${intro}" "" "")
string(APPEND debian "\n")
velmor_wrap(part "The command-line program velmor-tool has these sub-commands:" "" "")
string(APPEND debian "${part}")
foreach(name IN LISTS names)
  velmor_unprotect(summary "${summary_${name}}")
  velmor_wrap(part "${name}: ${summary}" " - " "   ")
  string(APPEND debian "${part}")
endforeach()
file(WRITE "${OUT}/description.txt" "${debian}")

# --- The manual pages' include files. Roff takes "\" as "\e", a minus as
# "\-", and a line starting with "." or "'" as a request; help2man takes a
# line starting with "[" or "/" as a section.
function(velmor_roff out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'/[])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
velmor_roff(VELMOR_INTRODUCTION "${intro}")
velmor_roff(VELMOR_TOOL_SUBCOMMANDS "${name_list}")
configure_file("${TEMPLATES}/velmor.h2m" "${OUT}/velmor.h2m" @ONLY)
set(sections "[SUB-COMMANDS]\n")
foreach(name IN LISTS names)
  velmor_roff(help "${help_${name}}")
  string(REGEX REPLACE "\n+$" "" help "${help}")
  string(APPEND sections ".SS ${name}\n.nf\n${help}\n.fi\n")
endforeach()
configure_file("${TEMPLATES}/velmor-tool.h2m" "${OUT}/velmor-tool.h2m" @ONLY)
file(APPEND "${OUT}/velmor-tool.h2m" "\n${sections}")

# --- The AppStream metainfo.
if(DEFINED METAINFO)
  function(velmor_xml out text)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
  endfunction()
  velmor_xml(VELMOR_INTRODUCTION "${intro}")
  set(VELMOR_TOOL_SUBCOMMANDS "")
  foreach(name IN LISTS names)
    velmor_unprotect(summary "${summary_${name}}")
    velmor_xml(summary "${name}: ${summary}")
    string(APPEND VELMOR_TOOL_SUBCOMMANDS "\n      <li>${summary}</li>")
  endforeach()
  configure_file("${TEMPLATES}/velmor.metainfo.xml.in" "${METAINFO}" @ONLY)
endif()
