# Runs one console script through `brastion run` and checks what it printed.
#
#   cmake -DBRASTION=<binary> -DSCRIPT=<script.txt> -DWORK=<scratch dir> -P run_scenario.cmake
#
# Every script line "#expect <line>" must appear as a whole line of the output, in the order of
# the script, with the "[12.345] " time stamp of trace lines left out. Standard error is checked
# after standard output. A line "#exit N" sets the exit code the run must end with (default 0).
# The script lines are comments to the console itself.
cmake_minimum_required(VERSION 3.25)

foreach(var BRASTION SCRIPT WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_scenario: -D${var}=... is missing")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(
  COMMAND "${BRASTION}" run --script "${SCRIPT}" --data "${WORK}/data"
  RESULT_VARIABLE code
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)

get_filename_component(name "${SCRIPT}" NAME_WE)
set(printed "${out}")
if(NOT err STREQUAL "")
  string(APPEND printed "--- standard error ---\n${err}")
endif()

# The lines the run printed, each between newlines, time stamps removed. Strings, not lists:
# output lines may hold ";" or brackets, which CMake lists would split or group.
set(text "\n${out}\n${err}\n")
string(REPLACE "\r" "" text "${text}")
string(REGEX REPLACE "\n\\[[0-9]+\\.[0-9]+\\] " "\n" text "${text}")

file(READ "${SCRIPT}" script)
string(REPLACE "\r" "" script "\n${script}\n")

set(expected_code 0)
string(REGEX MATCH "\n#exit ([0-9]+)\n" exit_line "${script}")
if(exit_line)
  set(expected_code "${CMAKE_MATCH_1}")
endif()

# Walk the "#expect " lines in order; each must be found after the one before it.
set(rest "${script}")
set(count 0)
while(TRUE)
  string(FIND "${rest}" "\n#expect " at)
  if(at EQUAL -1)
    break()
  endif()
  math(EXPR start "${at} + 9")
  string(SUBSTRING "${rest}" ${start} -1 rest)
  string(FIND "${rest}" "\n" eol)
  string(SUBSTRING "${rest}" 0 ${eol} line)
  string(SUBSTRING "${rest}" ${eol} -1 rest)
  math(EXPR count "${count} + 1")

  string(FIND "${text}" "\n${line}\n" found)
  if(found EQUAL -1)
    message(NOTICE "--- output (exit code ${code}) ---\n${printed}--- end of output ---")
    message(FATAL_ERROR
      "scenario ${name}: missing line (expected after the lines before it):\n  ${line}")
  endif()
  # Go on from the end of the line found, keeping its newline as the next line's start.
  string(LENGTH "${line}" length)
  math(EXPR next "${found} + ${length} + 1")
  string(SUBSTRING "${text}" ${next} -1 text)
endwhile()

if(NOT code STREQUAL expected_code)
  message(NOTICE "--- output ---\n${printed}--- end of output ---")
  message(FATAL_ERROR "scenario ${name}: exit code ${code}, expected ${expected_code}")
endif()
message(STATUS "scenario ${name}: ${count} expected lines found, exit code ${code}")
