#!/usr/bin/env bash
# Builds the libraries the browser build links, from Debian's source packages, with Emscripten,
# into PREFIX (include/, lib/, lib/cmake/). Emscripten's own ports download from outside, so every
# library comes from `apt-get source` of the archive this machine installs from.
#
#   tools/web/libraries.sh PREFIX WORKDIR [JOBS]
#
# WORKDIR keeps the downloaded and unpacked sources and the build trees; PREFIX gets a stamp
# file naming what was built, so a second run with the same stamp does nothing.
set -euo pipefail

prefix="$1"
work="$2"
jobs="${3:-$(nproc)}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

# The Debian source packages built.
sources=(libsdl2 bullet recastnavigation imgui nlohmann-json3 fmtlib cli11 libstb)

stamp_text() {
    echo "emscripten $(cat /usr/share/emscripten/emscripten-version.txt 2>/dev/null)"
    local s
    for s in "${sources[@]}"; do
        echo "$s $(apt-cache showsrc --only-source "$s" 2>/dev/null | sed -n 's/^Version: //p' | head -1)"
    done
    sha256sum "${BASH_SOURCE[0]}" | cut -d' ' -f1
}

stamp="$(stamp_text)"
if [ -f "$prefix/stamp" ] && [ "$(cat "$prefix/stamp")" = "$stamp" ]; then
    exit 0
fi

mkdir -p "$work/dl" "$work/src" "$prefix/include" "$prefix/lib"
# Unpacks a source package once; prints its folder.
unpack() {
    local name="$1" dsc dir
    dsc="$(ls "$work/dl/${name}"_*.dsc 2>/dev/null | head -1 || true)"
    if [ -z "$dsc" ]; then
        (cd "$work/dl" && apt-get source --download-only "$name" >&2)
        dsc="$(ls "$work/dl/${name}"_*.dsc | head -1)"
    fi
    dir="$work/src/$(basename "$dsc" .dsc)"
    if [ ! -d "$dir" ]; then
        dpkg-source --no-check -x "$dsc" "$dir.tmp" >&2
        mv "$dir.tmp" "$dir"
    fi
    echo "$dir"
}

# A CMake project built and installed with Emscripten's toolchain.
cmake_library() {
    local name="$1" src="$2"
    shift 2
    echo "web: building $name" >&2
    emcmake cmake -S "$src" -B "$work/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$work/build-$name.log" 2>&1 ||
        { tail -30 "$work/build-$name.log" >&2; return 1; }
    cmake --build "$work/build/$name" -j "$jobs" "${targets[@]}" >>"$work/build-$name.log" 2>&1 ||
        { tail -30 "$work/build-$name.log" >&2; return 1; }
}
cmake_install() {
    cmake --install "$work/build/$1" >>"$work/build-$1.log" 2>&1
}

targets=()
sdl="$(unpack libsdl2)"
cmake_library SDL2 "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON
cmake_install SDL2

bullet="$(unpack bullet)"
targets=(--target BulletSoftBody BulletDynamics BulletCollision LinearMath)
cmake_library Bullet "$bullet" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF \
    -DINSTALL_LIBS=ON -DUSE_DOUBLE_PRECISION=OFF
targets=()
# Only the libraries CMake's FindBullet asks for are built: copy them and their headers as Debian lays them out.
mkdir -p "$prefix/include/bullet"
(cd "$bullet/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
for lib in BulletSoftBody BulletDynamics BulletCollision LinearMath; do
    find "$work/build/Bullet" -name "lib$lib.a" -exec cp {} "$prefix/lib/" \;
done

recast="$(unpack recastnavigation)"
targets=(--target Recast Detour)
cmake_library Recast "$recast" -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF \
    -DRECASTNAVIGATION_EXAMPLES=OFF
targets=()
mkdir -p "$prefix/include/recastnavigation"
cp "$recast"/Recast/Include/*.h "$recast"/Detour/Include/*.h "$prefix/include/recastnavigation/"
find "$work/build/Recast" \( -name 'libRecast*.a' -o -name 'libDetour*.a' \) -exec cp {} "$prefix/lib/" \;
for lib in Recast Detour; do
    # Some versions name the archives with a suffix; the game looks for the plain names.
    [ -f "$prefix/lib/lib$lib.a" ] || cp "$(ls "$prefix"/lib/lib$lib*.a | head -1)" "$prefix/lib/lib$lib.a"
done

json="$(unpack nlohmann-json3)"
cmake_library nlohmann_json "$json" -DJSON_BuildTests=OFF -DJSON_Install=ON
cmake_install nlohmann_json

fmt="$(unpack fmtlib)"
targets=(--target fmt)
cmake_library fmt "$fmt" -DFMT_DOC=OFF -DFMT_TEST=OFF -DFMT_INSTALL=ON
targets=()
cmake_install fmt

cli11="$(unpack cli11)"
cmake_library CLI11 "$cli11" -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF \
    -DCLI11_BUILD_DOCS=OFF -DCLI11_INSTALL=ON
cmake_install CLI11

# Dear ImGui: the core with the SDL2 and OpenGL ES 3 / WebGL 2 back ends, laid out as Debian's
# package lays out its headers (imgui/, imgui/backends/).
imgui="$(unpack imgui)"
echo "web: building imgui" >&2
mkdir -p "$work/build/imgui" "$prefix/include/imgui/backends"
objs=()
for f in imgui imgui_draw imgui_tables imgui_widgets backends/imgui_impl_sdl \
         backends/imgui_impl_opengl3 misc/cpp/imgui_stdlib; do
    o="$work/build/imgui/$(basename "$f").o"
    em++ -O2 -std=c++17 -DIMGUI_IMPL_OPENGL_ES3 -I"$imgui" -I"$prefix/include/SDL2" \
        -c "$imgui/$f.cpp" -o "$o"
    objs+=("$o")
done
emar rcs "$prefix/lib/libimgui.a" "${objs[@]}"
cp "$imgui"/*.h "$prefix/include/imgui/"
cp "$imgui"/misc/cpp/imgui_stdlib.h "$prefix/include/imgui/"
cp "$imgui"/backends/imgui_impl_sdl.h "$imgui"/backends/imgui_impl_opengl3*.h \
    "$prefix/include/imgui/backends/"

# stb: headers, and one object with the implementations the game uses (Debian's libstb is the
# same idea, compiled).
stb="$(unpack libstb)"
echo "web: building stb" >&2
mkdir -p "$prefix/include/stb" "$work/build/stb"
cp "$stb"/*.h "$prefix/include/stb/"
cat >"$work/build/stb/stb.c" <<'EOF'
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image.h"
#include "stb_image_write.h"
EOF
emcc -O2 -I"$prefix/include/stb" -c "$work/build/stb/stb.c" -o "$work/build/stb/stb.o"
emar rcs "$prefix/lib/libstb.a" "$work/build/stb/stb.o"

# pkg-config files as Debian's packages have them, so the game's CMake finds them the same way;
# all relative to their own folder, so the prefix can be copied from a cache.
mkdir -p "$prefix/lib/pkgconfig"
sed -i 's|^prefix=.*|prefix=${pcfiledir}/../..|' "$prefix/lib/pkgconfig/sdl2.pc"
cat >"$prefix/lib/pkgconfig/imgui.pc" <<EOF
Name: imgui
Description: Dear ImGui with the SDL2 and OpenGL ES 3 back ends
Version: 1.86
Cflags: -I\${pcfiledir}/../../include/imgui -DIMGUI_IMPL_OPENGL_ES3
Libs: -L\${pcfiledir}/../../lib -limgui
EOF
cat >"$prefix/lib/pkgconfig/stb.pc" <<EOF
Name: stb
Description: stb single-file libraries
Version: 0.0
Cflags: -I\${pcfiledir}/../../include/stb
Libs: -L\${pcfiledir}/../../lib -lstb
EOF

printf '%s\n' "$stamp" >"$prefix/stamp"
echo "web: libraries ready in $prefix" >&2
