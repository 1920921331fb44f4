#!/usr/bin/env bash
# The processor time the desktop game takes playing level 1 in a 1280x720 window: the level's
# play-through script replayed in the window (--input), 1,440 frames (24 seconds), start-up
# included. Prints the share of one core, the median of several runs; the renderer in use is
# whatever SDL gives (on a machine without a graphics driver, its software renderer).
#   bench/window_cpu.sh [BUILD_DIR] [RUNS] [extra vesk options]
set -euo pipefail
build=${1:-build}
runs=${2:-3}
shift $(( $# > 2 ? 2 : $# ))
here=$(cd "$(dirname "$0")" && pwd)
. "$here/display.sh"
tmp=$(mktemp -d)
trap 'stop_display; rm -rf "$tmp"' EXIT
start_display
shares=()
for i in $(seq "$runs"); do
    /usr/bin/time -f "%e %U %S" -o "$tmp/time" "$build/vesk" --room rlevel1 --window 1280x720 --data-dir "$tmp" \
        --input "$here/../tests/fixtures/game/level1_playthrough.txt" --frames 1440 "$@" 2>/dev/null || true
    shares+=("$(awk '{printf "%.1f", ($2 + $3) * 100 / $1}' "$tmp/time")")
done
echo "playing level 1 in a 1280x720 window: median $(median "${shares[@]}")% of one core (runs: ${shares[*]})"
