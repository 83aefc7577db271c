# The browser build: configured by `./run web` with Emscripten's CMake toolchain. Its libraries
# are built from Debian's source packages by tools/web/libraries.sh into BRASTION_WEB_PREFIX and
# found there as the native build finds the system's. The tests, benchmarks and fuzzer run
# natively; the page has a browser test of its own (tests/web/).
set(BRASTION_WEB_PREFIX "" CACHE PATH "The libraries built by tools/web/libraries.sh")
if(NOT IS_DIRECTORY "${BRASTION_WEB_PREFIX}/lib")
  message(FATAL_ERROR "BRASTION_WEB_PREFIX (${BRASTION_WEB_PREFIX}) holds no libraries: "
                      "build the page with ./run web")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${BRASTION_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${BRASTION_WEB_PREFIX}")
set(ENV{PKG_CONFIG_LIBDIR} "${BRASTION_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(BRASTION_TESTS OFF CACHE BOOL "" FORCE)
set(BRASTION_BENCH OFF CACHE BOOL "" FORCE)

# The page runs on one thread: the game's threads would need shared memory the page does not
# ask for.
add_library(Threads::Threads INTERFACE IMPORTED)
# WebGL 2 comes with the link options (app/), not as a library.
add_library(OpenGL::GL INTERFACE IMPORTED)
set(OpenGL_OpenGL_FOUND TRUE)

# A sequence that awaits another hands over to it in a tail call (symmetric transfer), which
# WebAssembly does only with its tail-call feature. Other calls are not made tail calls: this
# compiler's tail calls lose arguments passed by value (a Vec3 arrived as NaN, so no ray hit).
add_compile_options(-mtail-call -fno-optimize-sibling-calls -Wno-deprecated-experimental-coroutine)
add_link_options(-mtail-call)
# C++ exceptions are caught as on the desktop (the loaders refuse a bad file by catching);
# Emscripten's default only throws them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
