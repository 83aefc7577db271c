#!/usr/bin/env bash
# `brastion run --replay` on records written by hand: a click on the main menu's play button
# replays the same on two fresh folders, with the record's starting store; --until stops before
# it and lets a script look; the game keeps the recorded window's shape; a record of another
# version, a foreign file and a damaged line are refused with exit code 2 and say why.
#
#   engine_replay_record.sh BRASTION WORKDIR
source "$(dirname "${BASH_SOURCE[0]}")/restart_lib.sh" "$@"

# Two seconds at 60 frames a second; the play button is clicked after one.
record="$work/menu.record"
{
    printf 'brastion-record 1\nseed 5\ntouch 0\nstore 4321 TotalCash\n'
    for i in $(seq 1 120); do
        if [ "$i" = 60 ]; then printf 'm 640 270 0 0 0 0\nb 1 1 640 270 0 1\n'; fi
        if [ "$i" = 62 ]; then printf 'b 0 1 640 270 0 1\n'; fi
        printf 'f 0.016666668 1280 720\n'
    done
} >"$record"

printf 'print store TotalCash\n' >"$work/cash.txt"
one="$("$brastion" run --replay "$record" --data "$work/a" --script "$work/cash.txt" 2>&1)" ||
    fail "replay exited with $?: $one"
two="$("$brastion" run --replay "$record" --data "$work/b" --script "$work/cash.txt" 2>&1)" ||
    fail "second replay exited with $?"
[ "$one" = "$two" ] || fail "two replays differ: '$one' / '$two'"
grep -q 'open: Menus/Inventory' <<<"$one" || fail "the click did not reach the button: $one"
grep -q '^store TotalCash = 4321$' <<<"$one" || fail "the starting store was not the record's"

# --until: the frames before the click only, then the script.
early="$("$brastion" run --replay "$record" --until 0.5 --script "$work/cash.txt" 2>&1)" ||
    fail "--until replay exited with $?"
grep -q 'open: Menus/Inventory' <<<"$early" && fail "--until 0.5 ran past the click"
grep -q '^store TotalCash = 4321$' <<<"$early" || fail "no script after --until: $early"

# The replayed game keeps the shape of the recorded window: in a wide phone's 1600 x 720 the
# HUD's pause button keeps to the top left corner, 160 reference pixels further left than on the
# reference screen, where a finger taps it.
wide="$work/wide.record"
{
    printf 'brastion-record 1\nseed 5\ntouch 1\n'
    for i in $(seq 1 10); do printf 'f 0.016666668 1600 720\n'; done
} >"$wide"
cat >"$work/pause.txt" <<'EOF2'
set store PrimaryWeaponIndex 1
set Constants.selectedLevel 1
set Constants.chapterToLoad 1
set Constants.sceneToLoad 1
load Chapters
wait 0.5
input touch 0 began -120 42
frames 1
input touch 0 ended -120 42
frames 2
EOF2
out="$("$brastion" run --replay "$wide" --script "$work/pause.txt" 2>&1)" ||
    fail "wide replay exited with $?: $out"
grep -q 'Show interstitial called' <<<"$out" ||
    fail "the tap at the wide window's pause button did not pause: $out"

# A folder holding another store is not played on.
printf 'set store TotalCash 7\n' | "$brastion" run --data "$work/other" >/dev/null
out="$("$brastion" run --replay "$record" --data "$work/other" 2>&1)"
[ $? = 1 ] && grep -q 'not the one the record started from' <<<"$out" ||
    fail "a foreign store was played on: $out"

# Records that cannot be replayed: the exit code 2 and the reason.
check_refused() {
    local name="$1" want="$2" out code
    out="$("$brastion" run --replay "$work/$name" 2>&1)"
    code=$?
    [ "$code" = 2 ] || fail "$name: exit $code"
    grep -qF "$want" <<<"$out" || fail "$name: said '$out', not '$want'"
}
sed '1s/.*/brastion-record 0/' "$record" >"$work/old.record"
check_refused old.record "is a record of version 0; this build replays version 1 only"
printf 'hello\n' >"$work/foreign.record"
check_refused foreign.record "is not a brastion record"
sed '70s/.*/f 0.01x 1280 720/' "$record" >"$work/damaged.record"
check_refused damaged.record "damaged.record:70: not a record line: f 0.01x 1280 720"

exit $((failures > 0))
