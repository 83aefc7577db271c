#!/usr/bin/env bash
# The browser test as ./run test runs it: the page built (./run web, incremental) and played in
# headless Chromium as a phone (page_test.py). Skipped (77), saying why, where there is no
# Emscripten or no Chromium: ./run web installs both, and .ci/run runs it first.
#
#   run_page_test.sh SOURCE_DIR OUT_DIR
set -euo pipefail
root="$1"
out="$2"
if ! command -v emcc >/dev/null 2>&1; then
    echo "web.page: no Emscripten (./run web installs it); skipped"
    exit 77
fi
if ! command -v "${BRASTION_CHROMIUM:-chromium}" >/dev/null 2>&1; then
    echo "web.page: no Chromium (./run web installs it, or set BRASTION_CHROMIUM); skipped"
    exit 77
fi
mkdir -p "$(dirname "$out")"
if ! "$root/run" web >"$out.build.log" 2>&1; then
    tail -n 40 "$out.build.log"
    echo "web.page: ./run web failed (the whole log: $out.build.log)"
    exit 1
fi
exec python3 "$root/tests/web/page_test.py" "$root/build-web" "$out"
