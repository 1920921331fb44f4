#!/usr/bin/env bash
# The web build's libraries: SDL2, SDL2_image, SDL2_mixer, SDL2_ttf, FreeType, libogg and
# libvorbis, from Debian's source packages, compiled for the browser by Debian's emscripten
# as static libraries (no tests, no samples). The game's own code on the SDL side then runs
# in the browser unchanged: the same renderer (text drawn at the size it is shown), the same
# mixer and the same streamed Ogg music as on the desktop.
#
# The libraries are built once per set of versions (emscripten's and each source package's)
# into ~/.cache/vesk-web/<versions>/ ($VESK_WEB_CACHE in place of ~/.cache/vesk-web), never
# into the clone; a later run with the same versions finds them and does nothing. The last
# line of standard output is the folder of the installed libraries (its include/, lib/).
#
#   scripts/web-deps.sh            installs what is missing, builds what is missing
#   scripts/web-deps.sh --print    only prints the folder the current versions would use
set -euo pipefail
cd "$(dirname "$0")/.."

# Bump when a build setting below changes, so that a new set is built beside the old.
RECIPE=1
SOURCES=(libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf freetype libogg libvorbis)
CACHE_ROOT=${VESK_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vesk-web}
JOBS=${VESK_JOBS:-$(nproc)}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # emscripten finds its JavaScript parser here

say() { printf 'web-deps: %s\n' "$*" >&2; }
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

print_only=false
if [ "${1:-}" = "--print" ]; then print_only=true; fi

if ! $print_only; then
  scripts/deps.sh --web >&2
fi

# Source packages come from the same suites as the installed binaries: a deb-src entry for
# each deb entry, written once beside the system's own.
have_sources() { apt-get source --print-uris "${SOURCES[0]}" >/dev/null 2>&1; }
if ! have_sources; then
  $print_only && { say "no deb-src entries yet: run scripts/web-deps.sh first"; exit 1; }
  say "adding deb-src entries for Debian's source packages"
  list=/etc/apt/sources.list.d/vesk-deb-src.sources
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$list" ] || continue
    awk 'BEGIN { RS=""; ORS="\n\n" } /(^|\n)Types:[^\n]*deb([ \n]|$)/ && /debian/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb +[^ ]*debian' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"${tmp}.list" || true
    if [ -s "${tmp}.list" ]; then $SUDO install -m 644 "${tmp}.list" /etc/apt/sources.list.d/vesk-deb-src.list; fi
    rm -f "${tmp}.list"
  fi
  if [ -s "$tmp" ]; then $SUDO install -m 644 "$tmp" "$list"; fi
  rm -f "$tmp"
  $SUDO apt-get update -qq
  have_sources || { say "apt-get source still finds no ${SOURCES[0]}: no deb-src entry could be made"; exit 1; }
fi

# The folder's name: every version that goes into the libraries.
version_of() {  # the version apt-get source would fetch, from its .dsc name
  apt-get source --print-uris "$1" 2>/dev/null | sed -n "s/.*'\([^' ]*\)\.dsc'.*/\1/p" | head -n1 | sed 's/^[^_]*_//' | sed 's/%2[bB]/+/g'
}
em_version=$(dpkg-query -W -f='${Version}' emscripten 2>/dev/null || true)
[ -n "$em_version" ] || { say "emscripten is not installed"; exit 1; }
key="emscripten_${em_version}"
declare -A VERSION
for s in "${SOURCES[@]}"; do
  v=$(version_of "$s")
  [ -n "$v" ] || { say "apt-get source knows no version of $s"; exit 1; }
  VERSION[$s]=$v
  key+="-${s#lib}_${v}"
done
key="$(printf '%s-r%s' "$key" "$RECIPE" | tr -c 'A-Za-z0-9._+-' '_')"
CACHE="$CACHE_ROOT/$key"
PREFIX="$CACHE/prefix"
if $print_only || [ -f "$CACHE/done" ]; then
  echo "$PREFIX"
  exit 0
fi

say "building the web libraries into $CACHE (once for these versions)"
started=$(date +%s)
# A run that was stopped goes on from the last library it finished (each leaves a stamp).
mkdir -p "$CACHE/src" "$CACHE/build" "$CACHE/stamps" "$PREFIX"
if [ ! -f "$CACHE/stamps/sources" ]; then
  rm -rf "$CACHE/src" && mkdir -p "$CACHE/src"
  # As root apt-get fetches unsandboxed (the _apt user may not write here) and says so.
  (cd "$CACHE/src" && apt-get source -qq "${SOURCES[@]}") >"$CACHE/build/fetch.log" 2>&1 ||
    { cat "$CACHE/build/fetch.log" >&2; exit 1; }
  touch "$CACHE/stamps/sources"
fi
# apt-get source unpacks NAME into NAME-UPSTREAM (the version less its epoch and Debian revision).
src_dir() {
  local v=${VERSION[$1]#*:}
  echo "$CACHE/src/$1-${v%-*}"
}

# One library: configure with emcmake, build, install into the prefix.
build() {
  local name=$1 dir; shift
  [ -f "$CACHE/stamps/$name" ] && return 0
  dir=$(src_dir "$name")
  [ -f "$dir/CMakeLists.txt" ] || { say "no unpacked source for $name in $dir"; exit 1; }
  say "$name ${VERSION[$name]}"
  local log="$CACHE/build/$name.log"
  if ! { emcmake cmake -S "$dir" -B "$CACHE/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
           -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_INSTALL_PREFIX="$PREFIX" \
           -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
           -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "$@" &&
         cmake --build "$CACHE/build/$name" --parallel "$JOBS" &&
         cmake --install "$CACHE/build/$name"; } >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    say "building $name failed (the whole log: $log)"
    exit 1
  fi
  touch "$CACHE/stamps/$name"
}

build libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
# CMake's type-size probe reads the compiled test program, which emscripten splits into .js
# and .wasm; the sizes are wasm32's.
build libogg -DINSTALL_DOCS=OFF -DHAVE_INT16_SIZE=TRUE -DINT16_SIZE=2 -DHAVE_UINT16_SIZE=TRUE -DUINT16_SIZE=2 \
  -DHAVE_INT32_SIZE=TRUE -DINT32_SIZE=4 -DHAVE_UINT32_SIZE=TRUE -DUINT32_SIZE=4 -DHAVE_INT64_SIZE=TRUE \
  -DINT64_SIZE=8 -DHAVE_SHORT_SIZE=TRUE -DSHORT_SIZE=2 -DHAVE_INT_SIZE=TRUE -DINT_SIZE=4 -DHAVE_LONG_SIZE=TRUE \
  -DLONG_SIZE=4 -DHAVE_LONG_LONG_SIZE=TRUE -DLONG_LONG_SIZE=8
build libvorbis
build freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON
# PNG through stb_image, built into SDL2_image: no libpng or zlib to carry.
build libsdl2-image -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF \
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_GIF=OFF \
  -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF \
  -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
# The game decodes its WAV effects and streams its Ogg music itself; the mixer only mixes.
build libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS= -DSDL2MIXER_WAVE=ON
build libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF

# The header-only libraries the runtime uses, from Debian's own packages.
mkdir -p "$PREFIX/include"
cp -r /usr/include/nlohmann "$PREFIX/include/"
cp /usr/include/SimpleIni.h "$PREFIX/include/"

rm -rf "$CACHE/src" "$CACHE/build" "$CACHE/stamps"
touch "$CACHE/done"
say "built in $(( $(date +%s) - started )) s"
echo "$PREFIX"
