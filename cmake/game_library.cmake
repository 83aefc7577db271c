# Each game folder is an object library that sees the engine, the platform layer and the game
# folders it declares it uses:
#
#   brastion_game_library(mission USES state hud)
#
# Object libraries keep every component's self-registration in the final program.
#
# The layering is checked on the sources when CMake configures:
#   - engine/ includes nothing of platform/ or of a game folder;
#   - platform/ includes the engine only;
#   - a game folder includes the engine, the platform and the folders it declares, never a
#     third-party engine header (physics, window, GUI) nor another folder's detail/ headers;
#   - platform/ and the game folders reach the engine through its public headers only, the
#     files directly in engine/; engine/detail/ (and engine/desktop/) are the engine's own;
#   - the declared uses form no cycle (brastion_check_folder_graph, after every folder).
# The folders, lowest first; README's layout section draws the graph.
set(BRASTION_GAME_FOLDERS state hud mission destructibles survival movement frontend autoplay)
set(BRASTION_LAYERS engine platform ${BRASTION_GAME_FOLDERS})

# Fails the configure step when a source under `dir` includes a layer not in `allowed`.
function(brastion_check_includes dir name allowed)
  # The check runs in script mode too (its test); CONFIGURE_DEPENDS means nothing there.
  set(depends CONFIGURE_DEPENDS)
  if(CMAKE_SCRIPT_MODE_FILE)
    set(depends "")
  endif()
  file(GLOB_RECURSE sources ${depends} ${dir}/*.h ${dir}/*.cpp)
  foreach(src ${sources})
    file(STRINGS ${src} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${includes})
      if(NOT name STREQUAL "engine" AND
         line MATCHES "[<\"](SDL|bullet/|btBullet|Bullet|BulletCollision|BulletDynamics|LinearMath|imgui|GL/)")
        message(FATAL_ERROR "${src}: '${line}' reaches past the engine; use the engine's interface")
      endif()
      if(NOT name STREQUAL "engine" AND line MATCHES "\"engine/[^\"]*/")
        message(FATAL_ERROR "${src}: '${line}' is inside the engine; ${name}/ includes only the "
                            "engine's public headers, the files directly in engine/ (README's "
                            "layout section lists them): use one of those, or make what you need "
                            "part of one")
      endif()
      if(NOT line MATCHES "\"([a-z_]+)/")
        continue()
      endif()
      set(layer ${CMAKE_MATCH_1})
      if(NOT layer IN_LIST BRASTION_LAYERS OR layer STREQUAL name)
        continue()
      endif()
      if(NOT layer IN_LIST allowed AND name MATCHES "^(engine|platform)$")
        message(FATAL_ERROR "${src}: '${line}': ${name}/ sees only the layers below it")
      elseif(NOT layer IN_LIST allowed)
        message(FATAL_ERROR "${src}: '${line}': ${name} does not use ${layer}; declare it "
                            "(brastion_game_library(${name} USES ... ${layer})) if the arrow "
                            "points down, or move what both need to the lower folder")
      endif()
      if(line MATCHES "\"${layer}/detail/")
        message(FATAL_ERROR "${src}: '${line}' reaches into ${layer}'s internals")
      endif()
    endforeach()
  endforeach()
endfunction()

function(brastion_game_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES")
  foreach(used ${arg_USES})
    if(NOT used IN_LIST BRASTION_GAME_FOLDERS)
      message(FATAL_ERROR "${name} uses '${used}', which is not a game folder")
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY BRASTION_USES_${name} ${arg_USES})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/detail/*.cpp)
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} OBJECT ${sources})
  target_link_libraries(${name} PUBLIC engine platform)
  brastion_check_includes(${CMAKE_CURRENT_SOURCE_DIR} ${name} "engine;platform;${arg_USES}")
endfunction()

function(brastion_visit_folder name path)
  if(name IN_LIST path)
    list(APPEND path ${name})
    list(JOIN path " -> " cycle)
    message(FATAL_ERROR "the game folders use each other in a cycle: ${cycle}")
  endif()
  list(APPEND path ${name})
  get_property(uses GLOBAL PROPERTY BRASTION_USES_${name})
  foreach(used ${uses})
    brastion_visit_folder(${used} "${path}")
  endforeach()
endfunction()

function(brastion_check_folder_graph)
  foreach(folder ${BRASTION_GAME_FOLDERS})
    brastion_visit_folder(${folder} "")
  endforeach()
endfunction()
