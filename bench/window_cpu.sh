#!/usr/bin/env bash
# The processor time the desktop game takes playing level 1 in a window: the level's
# play-through script replayed in the window (--input), 1,440 frames (24 seconds), start-up
# included. Prints, for each window size, the share of one core (the median of several runs)
# and how many of the logic frames were shown (VESK_SHELL_STATS: drawn, or unchanged and left
# on show); the renderer in use is whatever SDL gives (on a machine without a graphics driver,
# its software renderer). Several builds, separated by colons, are run in turn, run by run,
# so that they meet the same load of a shared machine.
# BARE=copy (or BARE=black) measures the floor instead, in each build that has it: a window
# of the same size presenting one bare picture copied whole into it (or black) 60 times a
# second for as many frames (bench/frames/bare_window.cpp).
#   [WINDOWS="1280x720 1920x1080 ..."] [BARE=copy|black] bench/window_cpu.sh [BUILD_DIR[:BUILD_DIR...]] [RUNS] [extra vesk options]
set -euo pipefail
builds=${1:-build}
runs=${2:-3}
shift $(( $# > 2 ? 2 : $# ))
here=$(cd "$(dirname "$0")" && pwd)
. "$here/display.sh"
tmp=$(mktemp -d)
trap 'stop_display; rm -rf "$tmp"' EXIT
start_display
IFS=: read -r -a dirs <<<"$builds"
for size in ${WINDOWS:-1280x720}; do
    for b in "${!dirs[@]}"; do eval "shares_$b=()" "shown_$b=()"; done
    for i in $(seq "$runs"); do
        for b in "${!dirs[@]}"; do
            if [ -n "${BARE:-}" ]; then
                /usr/bin/time -f "%e %U %S" -o "$tmp/time" "${dirs[$b]}/bench/vesk_bare_window" "$size" 1440 "$BARE" \
                    2>"$tmp/err" || true
                echo "bare: 1440 frames run, 1440 drawn, 0 unchanged" >>"$tmp/err"
            else
                VESK_SHELL_STATS=1 /usr/bin/time -f "%e %U %S" -o "$tmp/time" "${dirs[$b]}/vesk" --room rlevel1 \
                    --window "$size" --data-dir "$tmp" --input "$here/../tests/fixtures/game/level1_playthrough.txt" \
                    --frames 1440 "$@" 2>"$tmp/err" || true
            fi
            eval "shares_$b+=(\"$(awk '{printf "%.1f", ($2 + $3) * 100 / $1}' "$tmp/time")\")"
            shown=$(sed -n 's/.* \([0-9]*\) frames run, \([0-9]*\) drawn, \([0-9]*\) unchanged.*/\2 \3 \1/p' "$tmp/err" |
                    awk '{print $1 + $2 "/" $3}')
            eval "shown_$b+=(\"${shown:-?}\")"
        done
    done
    for b in "${!dirs[@]}"; do
        eval "s=(\"\${shares_$b[@]}\")" "f=(\"\${shown_$b[@]}\")"
        echo "${BARE:+a bare ($BARE) frame instead of }playing level 1 in a $size window (${dirs[$b]}): median $(median "${s[@]}")% of one core" \
             "(runs: ${s[*]}); frames shown: ${f[*]}"
    done
done
