#!/usr/bin/env bash
# Installs the Debian packages Vesk needs to build, run and test, when any is missing.
# With --web, those of the web build and its browser test instead (scripts/web-deps.sh); with
# --package, those that make and check the Debian package (tests/app/package_test.sh).
set -euo pipefail

PACKAGES=(
  cmake g++ make pkg-config ninja-build
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  nlohmann-json3-dev libsimpleini-dev libvorbis-dev
  libpugixml-dev zlib1g-dev libzstd-dev tiled
  libgtest-dev googletest libbenchmark-dev
  fonts-dejavu-core fonts-dosis librsvg2-bin
  clang libclang-rt-14-dev llvm
)
# The web build: Debian's emscripten, apt-get source's unpacker, and the browser the test drives.
WEB_PACKAGES=(
  emscripten dpkg-dev cmake ninja-build
  chromium chromium-driver
)
# The desktop package: CPack's dependency list (dpkg-shlibdeps, file), its checkers, and a
# display for starting the installed game in a window.
PACKAGE_PACKAGES=(
  dpkg-dev file lintian appstream xvfb xauth
)
if [ "${1:-}" = "--web" ]; then PACKAGES=("${WEB_PACKAGES[@]}"); fi
if [ "${1:-}" = "--package" ]; then PACKAGES=("${PACKAGE_PACKAGES[@]}"); fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
