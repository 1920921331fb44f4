#!/usr/bin/env bash
# Renders the README's screenshots with the headless simulator (run after a build).
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${VESK_BUILD_DIR:-build}/vesk
OUT=docs/screenshots
mkdir -p "$OUT"
# Level 1, part-way along the scripted play-through of the tests.
"$BIN" --headless --room rlevel1 --frames 701 --input tests/fixtures/game/level1_playthrough.txt \
       --screenshot "700:$OUT/level1.png" 2>/dev/null
echo "wrote $OUT/level1.png"
