#!/usr/bin/env bash
# The desktop package, as a player's machine gets it: CPack makes the Debian package from the
# install rules of BUILD; lintian finds no error in it and appstreamcli finds its metainfo
# valid; then (as root, on a machine without the package) apt installs it, the game starts
# from its desktop entry's command and plays, and removing the package leaves none of its
# files behind. CI runs it (scripts/deps.sh --package installs lintian and appstream).
#
#   tests/app/package_test.sh BUILD
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >/dev/null 2>"$tmp/cpack.txt" || { cat "$tmp/cpack.txt"; exit 1; }
deb=$(ls "$tmp"/out/vesk_*.deb)
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) kB"
dpkg-deb -I "$deb" | sed -n 's/^ Depends: /depends: /p'

# Its errors fail the test; warnings are shown (as root it also says it would rather not be).
status=0
lintian --fail-on error "$deb" > "$tmp/lintian.txt" 2>&1 || status=$?
grep -v "running with root privileges" "$tmp/lintian.txt" || true
[ "$status" = 0 ] || { echo "lintian found errors in the package"; exit 1; }
echo "lintian: no errors"
dpkg-deb -x "$deb" "$tmp/tree"
# Only the game: none of the build's own files, nor the web build's copies of the sounds.
stray=$(cd "$tmp/tree" && find . \( -name CMakeFiles -o -name '*.cmake' -o -path '*/assets/web' -o -name '*.ninja' \) -print)
[ -z "$stray" ] || { echo "the package holds files of the build: $stray"; exit 1; }
metainfo=$(ls "$tmp"/tree/usr/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net "$metainfo"

if [ "$(id -u)" -ne 0 ] || [ "${VESK_PACKAGE_INSTALL:-1}" = 0 ]; then
  echo "not installing it (needs root; VESK_PACKAGE_INSTALL=0 skips)"; exit 0
fi
if dpkg-query -W -f='${Status}' vesk 2>/dev/null | grep -q "install ok installed"; then
  echo "vesk is installed on this machine already: not installing over it"; exit 0
fi
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
files=$(dpkg -L vesk)
removed=0
remove() { [ "$removed" = 1 ] || DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq vesk >/dev/null; removed=1; }
trap 'remove; rm -rf "$tmp"' EXIT

# The desktop entry's command, as a desktop starts it: by name on the PATH a session has.
entry=/usr/share/applications/vesk.desktop
command=$(sed -n 's/^Exec=//p' "$entry" | head -n1 | sed 's/ *%[fFuUik]//g')
[ -n "$command" ] || { echo "$entry has no Exec line"; exit 1; }
mkdir -p "$tmp/home"
run() {
  env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/games HOME="$tmp/home" SDL_AUDIODRIVER=dummy "$@"
}
run sh -c "$command --headless --room rlevel1 --frames 30 --trace o_char.x --trace-every 29" > "$tmp/played.txt"
grep -q '"frame":29' "$tmp/played.txt" || { echo "the installed game did not play:"; cat "$tmp/played.txt"; exit 1; }
if command -v xvfb-run >/dev/null 2>&1; then
  # In a window too: two seconds of the front end, then it closes by itself.
  : > "$tmp/none.txt"
  run xvfb-run -a sh -c "$command --input '$tmp/none.txt' --frames 120" || { echo "the installed game did not open its window"; exit 1; }
  echo "the installed game opened its window and closed after 120 frames"
fi
echo "the installed game starts from its desktop entry ($command) and plays rlevel1"

remove
left=0
while IFS= read -r f; do
  if [ -f "$f" ] || [ -L "$f" ]; then echo "left behind: $f"; left=1; fi
done <<< "$files"
dpkg-query -W -f='${Status}' vesk 2>/dev/null | grep -q "installed" && { echo "vesk is still installed"; exit 1; }
[ "$left" = 0 ] || exit 1
echo "removed with none of its files left"
