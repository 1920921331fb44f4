#!/usr/bin/env bash
# The desktop game's start-up, in a window: the time from process start to the first picture,
# the splash (VESK_SHELL_STATS; a build that does not tell it, its first frame), and the
# resident memory once the game runs, with thirty level maps
# present: the game's levels 1 to 10 and copies of them as levels 11 to 30 (level 13 with its
# fourth star).
# LEVEL_COPIES=10 lays every map out ten times along its length. Medians of several runs, as
# the figures of one run depend on what else the machine is doing.
#   [LEVEL_COPIES=N] bench/startup.sh [BUILD_DIR] [RUNS] [extra vesk options]
# Needs a display: $DISPLAY, or Xvfb (started on a free display and stopped at the end).
set -euo pipefail
build=${1:-build}
runs=${2:-9}
shift $(( $# > 2 ? 2 : $# ))
tmp=$(mktemp -d)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/display.sh"
trap 'stop_display; rm -rf "$tmp"' EXIT
start_display
src=$(cd "$(dirname "$0")/.." && pwd)
python3 - "$src/levels" "$tmp/levels" "${LEVEL_COPIES:-1}" <<'PY'
import copy, json, os, sys
levels, out, copies = sys.argv[1], sys.argv[2], int(sys.argv[3])
os.makedirs(out)

def longer(m):  # the map laid out `copies` times along its length, tubes and all
    if copies <= 1:
        return m
    w, length = m["width"], m["width"] * m["tilewidth"]
    for layer in m["layers"]:
        if layer["type"] == "tilelayer":
            d = layer["data"]
            layer["data"] = [d[r * w + c] for r in range(m["height"]) for k in range(copies) for c in range(w)]
            layer["width"] = w * copies
        elif layer["type"] == "objectgroup":
            more = []
            for o in layer["objects"]:
                if o.get("type") == "otube":
                    for k in range(1, copies):
                        t = copy.deepcopy(o)
                        t["id"], t["x"] = 10000 + len(more), o["x"] + k * length
                        more.append(t)
                elif o.get("type") == "oflag0":
                    o["x"] += (copies - 1) * length
            layer["objects"].extend(more)
    m["width"] = w * copies
    return m

for n in range(1, 31):
    m = json.load(open(os.path.join(levels, "rlevel%d.tmj" % ((n - 1) % 10 + 1))))
    m = longer(m)
    for p in m["properties"]:
        if p["name"] == "name":
            p["value"] = "rlevel%d" % n
    if n == 13:
        objs = [o for l in m["layers"] if l["type"] == "objectgroup" for o in l["objects"]]
        one = next(o for o in objs if o.get("type") == "ostar" and any(p["name"] == "number" and p["value"] == 1 for p in o.get("properties", [])))
        star = copy.deepcopy(one)
        star["id"], star["x"] = 99999, star["x"] + 80
        next(l for l in m["layers"] if l["type"] == "objectgroup" and one in l["objects"])["objects"].append(star)
    json.dump(m, open(os.path.join(out, "rlevel%d.tmj" % n), "w"))
PY
pictures=() frames=() cpu=() main=() rss=()
for i in $(seq "$runs"); do
    VESK_SHELL_STATS=1 "$build/vesk" --levels "$tmp/levels" --window 1280x720 --data-dir "$tmp" "$@" 2>"$tmp/err" &
    pid=$!
    sleep 2
    rss+=("$(awk '/VmRSS/ {print $2}' /proc/$pid/status)")
    kill -TERM "$pid"
    wait "$pid" || true
    pictures+=("$(sed -n 's/.*first picture \([0-9.]*\) ms.*/\1/p' "$tmp/err")")
    frames+=("$(sed -n 's/.*first frame \([0-9.]*\) ms.*/\1/p' "$tmp/err")")
    cpu+=("$(sed -n 's/.*processor time \([0-9.]*\) ms.*/\1/p' "$tmp/err")")
    main+=("$(sed -n 's/.*, \([0-9.]*\) ms of it on the main thread.*/\1/p' "$tmp/err")")
done
if [ -n "${pictures[0]}" ]; then
    echo "first picture (the splash): median $(median "${pictures[@]}") ms from process start (runs: ${pictures[*]})"
    echo "  the boot's bare first frame before it: median $(median "${frames[@]}") ms"
else
    echo "first frame: median $(median "${frames[@]}") ms from process start (runs: ${frames[*]})"
fi
if [ -n "${cpu[0]}" ]; then
    echo "  processor time by then: median $(median "${cpu[@]}") ms, $(median "${main[@]}") ms of it on the main thread"
fi
echo "resident after 2 s: median $(( $(median "${rss[@]}") / 1024 )) MiB"
