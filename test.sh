#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
VESK_CMAKE_ARGS="-DVESK_WERROR=ON ${VESK_CMAKE_ARGS:-}" scripts/build.sh
cd "${VESK_BUILD_DIR:-build}"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ctest --output-on-failure --parallel "$(nproc)" --timeout 600
