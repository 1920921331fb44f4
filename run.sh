#!/usr/bin/env bash
# Sets up, builds and starts the game. Arguments go to the game (see README).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh
exec "${VESK_BUILD_DIR:-build}/vesk" "$@"
