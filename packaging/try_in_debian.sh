#!/usr/bin/env bash
# Installs a brastion .deb into a fresh minimal Debian root and plays it there as a user would:
# `--version`, `--help`, a refused flag, and a console script run from a folder of its own whose
# progress is still there on the next run.
#
#   packaging/try_in_debian.sh DEB|BUILD_DIR [--make-root]
#
# Given a build folder, it first packs that build's install into a .deb of its own (cpack).
# The root is a debootstrap of Debian bookworm (minbase) from deb.debian.org, kept as a tar in
# $BRASTION_CACHE (default ~/.cache/brastion) with the packages apt fetched, so only the first
# run downloads much; each run unpacks a new copy, so every install starts from a clean system.
# Without the cached root (and without --make-root), as a user other than root, or with no way
# to Debian's mirror, it says why and exits 77: the suite counts that as skipped.
set -euo pipefail

deb="${1:?usage: try_in_debian.sh DEB|BUILD_DIR [--make-root]}"
make_root="${2:-}"
cache="${BRASTION_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/brastion}"
tarball="$cache/debian-bookworm-minbase.tar"
archives="$cache/apt-archives"
mirror="http://deb.debian.org/debian"

skip() {
    echo "skipped: $*"
    exit 77
}

[ -e "$deb" ] || { echo "try_in_debian: no package or build folder $deb" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || skip "installing into a Debian root needs root (chroot, mount)"

if [ ! -f "$tarball" ]; then
    [ "$make_root" = --make-root ] || skip "no cached Debian root at $tarball (./run package makes it)"
    command -v debootstrap >/dev/null || skip "debootstrap is not installed"
    echo "== a minimal Debian root, once: debootstrap bookworm into $tarball"
    mkdir -p "$cache"
    fresh="$(mktemp -d "$cache/root.XXXXXX")"
    debootstrap --variant=minbase bookworm "$fresh" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
        { rm -rf "$fresh"; echo "debootstrap failed; see $cache/debootstrap.log" >&2; exit 1; }
    tar -C "$fresh" -cf "$tarball.part" . && mv "$tarball.part" "$tarball"
    rm -rf "$fresh"
fi

root="$(mktemp -d /tmp/brastion-debian-root.XXXXXX)"
packed=""
cleanup() {
    [ -z "$packed" ] || rm -rf "$packed"
    mountpoint -q "$root/proc" && umount "$root/proc"
    # The packages apt fetched serve the next run.
    if [ -d "$root/var/cache/apt/archives" ]; then
        mkdir -p "$archives"
        cp -n "$root"/var/cache/apt/archives/*.deb "$archives"/ 2>/dev/null || true
    fi
    rm -rf "$root"
}
trap cleanup EXIT

if [ -d "$deb" ]; then
    command -v dpkg-shlibdeps >/dev/null || skip "dpkg-shlibdeps (dpkg-dev) finds the package's dependencies; not installed"
    packed="$(mktemp -d /tmp/brastion-deb.XXXXXX)"
    (cd "$deb" && cpack -G DEB -B "$packed" >"$packed/cpack.log" 2>&1) ||
        { cat "$packed/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
    deb="$(ls "$packed"/*.deb)"
fi

tar -C "$root" -xf "$tarball"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
cp "$archives"/*.deb "$root/var/cache/apt/archives/" 2>/dev/null || true
cp "$deb" "$root/tmp/brastion.deb"

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }
# No services start inside the root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
as_player() {
    chroot --userspec=player:player "$root" /usr/bin/env -i PATH=/usr/bin:/bin \
        HOME=/home/player LANG=C.UTF-8 bash -c "$1"
}

echo "== apt-get install ./brastion.deb in a fresh Debian root"
in_root apt-get update -qq >/dev/null 2>&1 || skip "no way to Debian's mirror ($mirror)"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/brastion.deb \
    >"$root/tmp/install.log" 2>&1 ||
    { cat "$root/tmp/install.log"; echo "FAIL: the package does not install" >&2; exit 1; }
in_root useradd -m player

failures=0
check() {  # check WHAT EXPECTED ACTUAL
    if [ "$2" = "$3" ]; then
        echo "ok: $1"
    else
        echo "FAIL: $1: expected [$2], got [$3]"
        failures=$((failures + 1))
    fi
}

version="$(dpkg-deb -f "$deb" Version)"
check "brastion --version" "brastion $version" "$(as_player 'brastion --version')"
check "brastion --help exits 0" 0 "$(as_player 'brastion --help >/dev/null; echo $?')"
check "brastion run --fps 0 names the flag" \
    "brastion: --fps: expected a whole number from 1 to 1000, got '0' 2" \
    "$(as_player 'out=$(brastion run --fps 0 2>&1 </dev/null); code=$?; echo "${out%%$'"'"'\n'"'"'*} $code"')"

# A console script from a folder of the player's own, far from where the game is installed.
as_player 'mkdir -p ~/elsewhere && cd ~/elsewhere && printf "%s\n" "print scene" \
    "load Chapters" "print scene" "set store TotalCash 5000" "print store TotalCash" > game.txt'
out="$(as_player 'cd ~/elsewhere && brastion run --script game.txt; echo "exit $?"')"
check "brastion run: scene 0" "scene 0 MainMenu" "$(grep -x 'scene 0 MainMenu' <<<"$out" || true)"
check "brastion run: load Chapters" "scene 1 Chapters" "$(grep -x 'scene 1 Chapters' <<<"$out" || true)"
check "brastion run: exit 0" "exit 0" "$(tail -1 <<<"$out")"
out="$(as_player 'cd / && echo "print store TotalCash" | brastion run')"
check "the store kept in ~/.local/share/brastion" "store TotalCash = 5000" \
    "$(grep -x 'store TotalCash = 5000' <<<"$out" || true)"
check "no display: play runs the console demo" 0 \
    "$(as_player 'cd ~ && brastion play >/dev/null 2>&1; echo $?')"
check "the man page" yes "$(in_root test -f /usr/share/man/man6/brastion.6 && echo yes)"

[ "$failures" -eq 0 ] && echo "the package installs and plays in a fresh Debian root" && exit 0
exit 1
