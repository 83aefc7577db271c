#!/usr/bin/env bash
# `cmake --install` into a prefix of its own: the files land where Linux games keep them, the
# desktop entry and the AppStream metadata validate, and the installed game plays a console
# script from another folder on its installed data (BRASTION_ASSETS naming a folder it would
# refuse, so only the installed data can serve).
set -euo pipefail
build="$1"
work="$2"
version="$3"
rm -rf "$work"
mkdir -p "$work/elsewhere" "$work/refused"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

status=0
fail() {
    echo "FAIL: $*"
    status=1
}
id=io.github.brastion.Brastion
for f in bin/brastion share/brastion/scenes/index.json share/applications/$id.desktop \
    share/metainfo/$id.metainfo.xml share/man/man6/brastion.6 share/doc/brastion/copyright \
    share/icons/hicolor/16x16/apps/$id.png share/icons/hicolor/48x48/apps/$id.png \
    share/icons/hicolor/256x256/apps/$id.png; do
    [ -f "$prefix/$f" ] || fail "not installed: $f"
done

if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >"$work/appstream" 2>&1 ||
        { cat "$work/appstream"; fail "appstreamcli validate"; }
else
    echo "note: appstreamcli (Debian: appstream) not installed; the metadata is not validated"
fi
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
else
    echo "note: desktop-file-validate (Debian: desktop-file-utils) not installed"
fi

printf 'print scene\nload Chapters\nprint scene\n' >"$work/elsewhere/game.txt"
out="$(cd "$work/elsewhere" && BRASTION_ASSETS="$work/refused" \
    "$prefix/bin/brastion" run --script game.txt --data "$work/data" 2>&1)" ||
    fail "the installed game's run failed: $out"
grep -qx 'scene 1 Chapters' <<<"$out" || fail "no 'scene 1 Chapters' in: $out"
[ "$("$prefix/bin/brastion" --version)" = "brastion $version" ] ||
    fail "--version"
[ "$status" -eq 0 ] && echo "installed into $prefix and played from another folder"
exit "$status"
