#!/usr/bin/env bash
# Serves build-web/ (scripts/build-web.sh builds it) on this machine only, compressed as a
# web host would send it: http://localhost:8080/ (or the port given). A phone on the same
# network needs HTTPS for the service worker: put the folder behind any HTTPS host instead.
#   scripts/serve-web.sh [PORT]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build-web/index.html ]; then
  echo "serve-web: build-web/ is not built yet: run scripts/build-web.sh" >&2
  exit 1
fi
exec node web/serve.mjs build-web "${1:-8080}"
