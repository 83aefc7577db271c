#!/usr/bin/env bash
# Kills a writing game with SIGKILL at random moments and checks the store after each kill: the
# two keys written in one frame are always equal, every frame the game reported as committed is
# there, and a kill is never taken for damage (no damaged or foreign copy appears).
#
# Run by ./run check, not by ctest.
#
#   kill_writer_loop.sh BRASTION WORKDIR [ROUNDS]
rounds="${3:-100}"
source "$(dirname "${BASH_SOURCE[0]}")/restart_lib.sh" "$1" "$2"

last=0
for round in $(seq 1 "$rounds"); do
    # Values go up from round to round; "print store A" after a frame shows a committed value.
    base=$((round * 100000))
    for i in $(seq 1 3000); do
        printf 'set store A %d\nset store B %d\nframes 1\nprint store A\n' \
            "$((base + i))" "$((base + i))"
    done >"$work/writer.txt"
    "$brastion" run --data "$data" --script "$work/writer.txt" >"$work/writer.out" 2>&1 &
    writer=$!
    sleep "0.$(printf '%03d' $((RANDOM % 300)))"
    kill -9 "$writer" 2>/dev/null
    wait "$writer" 2>/dev/null
    reported="$(grep '^store A = ' "$work/writer.out" | tail -n 1 | sed 's/^store A = //')"
    got="$(printf 'print store A B\n' | "$brastion" run --data "$data" 2>&1)"
    a="$(sed -n 's/^store A = //p' <<<"$got")"
    b="$(sed -n 's/^store B = //p' <<<"$got")"
    # Killed before its first commit: nothing at all is there yet.
    [ -z "$a$b" ] && [ -z "$reported" ] && [ "$last" -eq 0 ] && continue
    [ -n "$a" ] && [ "$a" = "$b" ] || fail "round $round: A=$a B=$b"
    [ -z "$reported" ] || [ "${a:-0}" -ge "$reported" ] ||
        fail "round $round: A=$a, but $reported was committed"
    [ "${a:-0}" -ge "$last" ] || fail "round $round: A went back from $last to $a"
    last="${a:-0}"
    if compgen -G "$data/progress.store.damaged-*" >/dev/null ||
        compgen -G "$data/progress.store.foreign-*" >/dev/null; then
        fail "round $round: a kill was taken for damage"
    fi
    [ "$failures" -gt 5 ] && break
done
echo "kill_writer_loop: $round rounds, $failures failures"
[ "$failures" -eq 0 ]
