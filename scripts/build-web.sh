#!/usr/bin/env bash
# Builds the web version of the game into build-web/: index.html and page.js, the program
# (vesk.js, vesk.wasm), the packed assets and levels (pieces/*.bin, pieces.js), the service
# worker and the web app manifest with its icons. scripts/serve-web.sh serves it.
#
# The first run installs Debian's emscripten and builds the browser's libraries from Debian's
# source packages (scripts/web-deps.sh: a few minutes, once per set of versions, kept in
# ~/.cache/vesk-web/). The pictures and sounds come from the desktop build's vesk_assets
# target in build/ (configured here if it is not yet).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
prefix=$(scripts/web-deps.sh | tail -n1)

if [ ! -f build/CMakeCache.txt ]; then
  GEN=()
  if command -v ninja >/dev/null 2>&1; then GEN=(-G Ninja); fi
  cmake -S . -B build "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build --target vesk_assets --parallel "$(nproc)" >/dev/null

export VESK_WEB_PREFIX="$prefix"
export NODE_PATH=/usr/share/nodejs
cmake --preset web -DVESK_WEB_ASSETS="$PWD/build/assets" >/dev/null
cmake --build --preset web --parallel "$(nproc)"

# What a player downloads, as sent compressed by scripts/serve-web.sh.
node web/serve.mjs --sizes build-web
