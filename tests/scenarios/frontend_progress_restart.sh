#!/usr/bin/env bash
# The front end's progress across runs of `brastion run` on one data folder: a cleared level,
# the cash it paid, a bought gun and a spent grenade come back after a restart, the first-run
# gifts (3000 cash, the free grenade, the default primary) are not given again, and the
# selection screen opens on the frontier.
#
#   frontend_progress_restart.sh BRASTION WORKDIR
source "$(dirname "${BASH_SOURCE[0]}")/restart_lib.sh" "$@"
# Each expected line must appear in the output, in order (time stamps left out).
expect_in_order() {
    local out="$1"
    shift
    local rest
    rest="$(sed -E 's/^\[[0-9]+\.[0-9]+\] //' <<<"$out")"
    for line in "$@"; do
        local at
        at="$(grep -n -x -F -- "$line" <<<"$rest" | head -1 | cut -d: -f1)"
        if [ -z "$at" ]; then
            fail "missing, in order: '$line'"
            return
        fi
        rest="$(tail -n +"$((at + 1))" <<<"$rest")"
    done
}

# First run: buy the revolver, spend the free grenade, clear level 1 from the frontier.
first="$(printf '%s\n' \
    'press PlayButton' 'frames 1' 'press NextButton' 'press BuyButton' 'set store TotalGranades 0' \
    'press InventoryPlayButton' 'frames 1' 'press MissionModeButton' 'press ModePlayButton' \
    'press Chapter1Button' 'press ChapterPlayButton' 'press Level1Button' \
    'press MissionPlayButton' 'wait 1.5' 'frames 1' 'enemy-death all' 'wait 3.5' 'frames 1' \
    'print store TotalCash CurrentLevel UnlockedLevels PlayerLock1' |
    "$brastion" run --data "$data" 2>&1)" || fail "first run failed: $first"
expect_in_order "$first" 'open: Menus/LevelClearMenu' 'store TotalCash = 1900' \
    'store CurrentLevel = 2' 'store UnlockedLevels = 1' 'store PlayerLock1 = 1'

# Second run on the same folder: everything is back and nothing is given twice.
second="$(printf '%s\n' \
    'print store TotalCash CurrentLevel UnlockedLevels PlayerLock1 TotalGranades' \
    'print text CashText' 'press PlayButton' 'frames 1' \
    'print store TotalGranades PrimaryWeaponIndex SecondaryWeaponIndex' 'print text InventoryCashText' \
    'press NextButton' 'print field InventoryManager.isBuy' \
    'press InventoryPlayButton' 'frames 1' 'print constants' 'press MissionModeButton' \
    'press ModePlayButton' 'press Chapter1Button' 'press ChapterPlayButton' \
    'print object Level2Lock' 'print object Level3Lock' |
    "$brastion" run --data "$data" 2>&1)" || fail "second run failed: $second"
expect_in_order "$second" 'store TotalCash = 1900' 'store CurrentLevel = 2' \
    'store UnlockedLevels = 1' 'store PlayerLock1 = 1' 'store TotalGranades = 0' \
    'text CashText = "1900"' 'store TotalGranades = 0' 'store PrimaryWeaponIndex = 1' \
    'store SecondaryWeaponIndex = -1' 'text InventoryCashText = "1900"' \
    'field InventoryManager.isBuy = false' 'Constants.selectedLevel = 2' \
    'object Level2Lock active=0' 'object Level3Lock active=1'
# The first-run primary choice does not click again.
grep -q 'sound: extrabutton' <<<"$second" && fail "the default primary was chosen again"

if [ "$failures" -ne 0 ]; then
    echo "--- first run ---"
    echo "$first"
    echo "--- second run ---"
    echo "$second"
    exit 1
fi
echo "frontend progress restart: all checks passed"
