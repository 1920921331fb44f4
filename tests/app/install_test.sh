#!/usr/bin/env bash
# Installs the game into a fresh prefix, moves the prefix elsewhere, and plays a level with the
# moved program: it must find its assets and levels from where it stands, with nothing of the
# source or build tree.
set -euo pipefail
build=$1
source=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/first" >/dev/null
mv "$tmp/first" "$tmp/moved"
for f in games/vesk share/games/vesk/assets/manifest.json share/games/vesk/levels/rlevel1.tmj \
         share/applications/vesk.desktop share/icons/hicolor/scalable/apps/vesk.svg; do
  [ -e "$tmp/moved/$f" ] || { echo "the install lacks $f"; exit 1; }
done
for dir in "$(cd "$build" && pwd)" "$(cd "$source" && pwd)"; do
  if strings "$tmp/moved/games/vesk" | grep -qF "$dir/"; then
    echo "the program names a folder of the machine that built it: $dir"; exit 1
  fi
done
cd "$tmp"
env -u VESK_ASSETS -u VESK_LEVELS "$tmp/moved/games/vesk" --headless --room rlevel1 --frames 30 \
    --trace o_char.x --trace-every 29 > out.txt
grep -q '"frame":29' out.txt || { echo "the moved program did not play the level:"; cat out.txt; exit 1; }
echo "the moved install plays rlevel1"
