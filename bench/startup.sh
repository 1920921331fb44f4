#!/usr/bin/env bash
# The desktop game's start-up, in a window: the time from process start to the first frame
# (VESK_SHELL_STATS) and the resident memory once the game runs, with thirty level maps
# present (copies of level 2; level 13 with its fourth star; the boss levels 10, 20 and 30
# are left out while their kinds are not there yet). LEVEL_COPIES=10 makes each map level 2
# laid out ten times along its length. Medians of several runs, as the figures of one run
# depend on what else the machine is doing.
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
python3 - "$src/levels/rlevel2.tmj" "$tmp/levels" "${LEVEL_COPIES:-1}" <<'PY'
import copy, json, os, sys
base = json.load(open(sys.argv[1]))
os.makedirs(sys.argv[2])
copies = int(sys.argv[3])
if copies > 1:  # level 2 laid out `copies` times along its length, tubes and all
    w, length = base["width"], base["width"] * base["tilewidth"]
    for layer in base["layers"]:
        if layer["type"] == "tilelayer":
            d = layer["data"]
            layer["data"] = [d[r * w + c] for r in range(base["height"]) for k in range(copies) for c in range(w)]
            layer["width"] = w * copies
        else:
            objs, more = layer["objects"], []
            for o in objs:
                if o.get("type") == "otube":
                    for k in range(1, copies):
                        t = copy.deepcopy(o)
                        t["id"], t["x"] = 10000 + len(more), o["x"] + k * length
                        more.append(t)
                elif o.get("type") == "oflag0":
                    o["x"] += (copies - 1) * length
            objs.extend(more)
    base["width"] = w * copies
for n in range(1, 31):
    if n % 10 == 0:
        continue
    m = copy.deepcopy(base)
    for p in m["properties"]:
        if p["name"] == "name":
            p["value"] = "rlevel%d" % n
    if n == 13:
        objs = next(l for l in m["layers"] if l["type"] == "objectgroup")["objects"]
        star = copy.deepcopy(next(o for o in objs if o.get("type") == "ostar" and o["properties"][0]["value"] == 1))
        star["id"], star["x"] = 9999, star["x"] + 80
        objs.append(star)
    json.dump(m, open(os.path.join(sys.argv[2], "rlevel%d.tmj" % n), "w"))
PY
frames=() cpu=() main=() rss=()
for i in $(seq "$runs"); do
    VESK_SHELL_STATS=1 "$build/vesk" --levels "$tmp/levels" --window 1280x720 --data-dir "$tmp" "$@" 2>"$tmp/err" &
    pid=$!
    sleep 2
    rss+=("$(awk '/VmRSS/ {print $2}' /proc/$pid/status)")
    kill -TERM "$pid"
    wait "$pid" || true
    frames+=("$(sed -n 's/.*first frame \([0-9.]*\) ms.*/\1/p' "$tmp/err")")
    cpu+=("$(sed -n 's/.*processor time \([0-9.]*\) ms.*/\1/p' "$tmp/err")")
    main+=("$(sed -n 's/.*, \([0-9.]*\) ms of it on the main thread.*/\1/p' "$tmp/err")")
done
echo "first frame: median $(median "${frames[@]}") ms from process start (runs: ${frames[*]})"
if [ -n "${cpu[0]}" ]; then
    echo "  processor time by then: median $(median "${cpu[@]}") ms, $(median "${main[@]}") ms of it on the main thread"
fi
echo "resident after 2 s: median $(( $(median "${rss[@]}") / 1024 )) MiB"
