#!/usr/bin/env bash
# The progress store across runs of `brastion run` on one data folder: values persist over a
# restart, a second run while one holds the folder is refused and says so, a writer killed at
# any moment leaves whole frames behind (two keys written in one frame never one alone), a torn
# tail is dropped with a warning and a foreign file is kept aside.
#
#   engine_store_restart.sh BRASTION WORKDIR
source "$(dirname "${BASH_SOURCE[0]}")/restart_lib.sh" "$@"

# Prints the store lines of a run of the given script lines.
store_of() {
    printf '%s\n' "$@" | "$brastion" run --data "$data" | grep '^store '
}

# 1. Values persist over a restart, a key written as 0 included.
printf 'set store Cash 120\nset store Zero 0\nset store Neg -102\n' |
    "$brastion" run --data "$data" >/dev/null || fail "first run failed"
got="$(store_of 'print store Cash Zero Neg Never')"
want=$'store Cash = 120\nstore Zero = 0\nstore Neg = -102\nstore Never absent'
[ "$got" = "$want" ] || fail "after a restart: got '$got'"

# 2. A second run on the folder while the first holds it is refused, says so, and writes nothing.
fifo="$work/holder.in"
mkfifo "$fifo"
"$brastion" run --data "$data" <"$fifo" >"$work/holder.out" 2>&1 &
holder=$!
exec 3>"$fifo"
printf 'set store Held 1\nframes 1\nprint store Held\n' >&3
for _ in $(seq 1 100); do
    grep -q '^store Held = 1$' "$work/holder.out" && break
    sleep 0.1
done
grep -q '^store Held = 1$' "$work/holder.out" || fail "the holding run did not start"
printf 'set store Held 2\nset store Intruder 1\n' |
    "$brastion" run --data "$data" >"$work/second.out" 2>"$work/second.err"
code=$?
[ "$code" -eq 1 ] || fail "second run: exit $code, not 1"
grep -q '^error: progress store in .* is in use by another process; not started' \
    "$work/second.err" || fail "second run did not say why: $(cat "$work/second.err")"
grep -q 'scene:' "$work/second.out" && fail "the refused run started a scene"
exec 3>&-
wait "$holder" || fail "the holding run failed"
got="$(store_of 'print store Held Intruder')"
[ "$got" = $'store Held = 1\nstore Intruder absent' ] || fail "after the refusal: got '$got'"

# 3. A writer killed with SIGKILL at random moments: A and B go up together in every frame.
script="$work/writer.txt"
for i in $(seq 1 20000); do
    printf 'set store A %d\nset store B %d\nframes 2\n' "$i" "$i"
done >"$script"
for round in $(seq 1 12); do
    "$brastion" run --data "$data" --script "$script" >/dev/null 2>&1 &
    writer=$!
    sleep "0.0$((RANDOM % 9 + 1))"
    kill -9 "$writer" 2>/dev/null
    wait "$writer" 2>/dev/null
    got="$(store_of 'print store A B')"
    a="$(sed -n 's/^store A = //p' <<<"$got")"
    b="$(sed -n 's/^store B = //p' <<<"$got")"
    [ "$a" = "$b" ] || fail "round $round: A=$a B=$b"
done

# 4. A torn tail is dropped with a warning; the whole records before it stay.
printf '\x10\x00\x00\x00abc' >>"$data/progress.store"
out="$(printf 'print store Held\n' | "$brastion" run --data "$data")"
grep -q '^\[[0-9.]*\] log warning: progress store: dropped 7 bytes at the end of ' <<<"$out" ||
    fail "no warning for the torn tail: $out"
grep -q '^store Held = 1$' <<<"$out" || fail "the torn tail took whole records with it: $out"

# 5. A file that is not a store is kept aside untouched; the game starts empty and says so.
echo "not a store" >"$data/progress.store"
out="$(printf 'print store Held\n' | "$brastion" run --data "$data")"
grep -q "log warning: progress store: $data/progress.store is not a progress store; kept it as $data/progress.store.foreign-1 and started with an empty store" <<<"$out" ||
    fail "no warning for the foreign file: $out"
grep -q '^store Held absent$' <<<"$out" || fail "the store did not start empty: $out"
[ "$(cat "$data/progress.store.foreign-1")" = "not a store" ] || fail "the foreign file changed"

[ "$failures" -eq 0 ] && echo "engine_store_restart: all passed"
exit "$((failures > 0))"
