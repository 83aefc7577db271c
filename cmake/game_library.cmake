# Each game folder is an object library that sees only the engine and the platform layer.
# Object libraries keep every component's self-registration in the final program.
#
# The boundary is also checked on the sources: a game file may not include a third-party
# engine header (physics, window, GUI) nor another game folder's detail/ headers.
set(BRASTION_GAME_FOLDERS state mission survival hud destructibles movement frontend)

function(brastion_check_includes name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(src ${sources})
    file(STRINGS ${src} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${includes})
      if(line MATCHES "[<\"](SDL|bullet/|btBullet|Bullet|BulletCollision|BulletDynamics|LinearMath|imgui|GL/)")
        message(FATAL_ERROR "${src}: '${line}' reaches past the engine; use the engine's interface")
      endif()
      foreach(other ${BRASTION_GAME_FOLDERS})
        if(NOT other STREQUAL name AND line MATCHES "[<\"]${other}/detail/")
          message(FATAL_ERROR "${src}: '${line}' reaches into ${other}'s internals")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()

function(brastion_game_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/detail/*.cpp)
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} OBJECT ${sources})
  target_link_libraries(${name} PUBLIC engine platform)
  brastion_check_includes(${name})
endfunction()
