#!/usr/bin/env bash
# Serves build-web/ (scripts/build-web.sh builds it) on this machine only, compressed as a
# web host would send it: http://localhost:8080/ (or the port given). A phone on the same
# network needs HTTPS for the service worker: put the folder behind any HTTPS host instead.
#   scripts/serve-web.sh [PORT] [--link MBPS,RTT_MS]   (--link 9,60: as over a phone's 4G)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build-web/index.html ]; then
  echo "serve-web: build-web/ is not built yet: run scripts/build-web.sh" >&2
  exit 1
fi
port=8080
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then port=$1; shift; fi
exec node web/serve.mjs build-web "$port" "$@"
