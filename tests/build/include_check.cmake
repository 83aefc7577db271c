# The configure step's include check, run on small made-up folders: each case is one file in a
# folder of the given layer, and the check must refuse it with the given words or let it pass.
#
#   cmake -DWORK=<scratch dir> -P include_check.cmake
#
# With -DCHECK_DIR=... it is the child that checks one folder (a refusal ends a CMake script).
cmake_minimum_required(VERSION 3.25)
if(CHECK_DIR)
  include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/game_library.cmake)
  brastion_check_includes(${CHECK_DIR} ${CHECK_NAME} "${CHECK_ALLOWED}")
  return()
endif()

# layer | allowed layers | the line | what the refusal says ("" : accepted)
set(cases
  "hud|engine,platform,state|#include \"engine/detail/scheduler.h\"|is inside the engine"
  "platform|engine|#include \"engine/detail/physics_world.h\"|is inside the engine"
  "frontend|engine,platform,state,hud|#include \"engine/desktop/window.h\"|is inside the engine"
  "hud|engine,platform,state|#include <btBulletDynamicsCommon.h>|reaches past the engine"
  "hud|engine,platform,state|#include \"mission/GameManager.h\"|hud does not use mission"
  "mission|engine,platform,state,hud|#include \"hud/detail/Panel.h\"|reaches into hud's internals"
  "hud|engine,platform,state|#include \"engine/world.h\"|"
  "movement|engine,platform|#include \"engine/physics.h\"|"
)

set(failures 0)
set(index 0)
foreach(case ${cases})
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 layer)
  list(GET fields 1 allowed)
  list(GET fields 2 line)
  list(GET fields 3 expected)
  string(REPLACE "," ";" allowed "${allowed}")
  math(EXPR index "${index} + 1")
  set(dir ${WORK}/case${index}/${layer})
  file(REMOVE_RECURSE ${WORK}/case${index})
  file(WRITE ${dir}/Probe.cpp "${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DCHECK_DIR=${dir} -DCHECK_NAME=${layer}
                          "-DCHECK_ALLOWED=${allowed}" -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE status ERROR_VARIABLE said OUTPUT_QUIET)
  string(REGEX REPLACE "[ \n]+" " " said "${said}")
  if(expected STREQUAL "")
    if(NOT status EQUAL 0)
      message(SEND_ERROR "${layer}: '${line}' should pass, but: ${said}")
      math(EXPR failures "${failures} + 1")
    endif()
  elseif(status EQUAL 0 OR NOT said MATCHES "${expected}")
    message(SEND_ERROR "${layer}: '${line}' should be refused with '${expected}', got: ${said}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include check case(s) wrong")
endif()
