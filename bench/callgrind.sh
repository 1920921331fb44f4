#!/usr/bin/env bash
# Instructions per measured frame of the frame benchmarks, and per load of the loading
# benchmark (with its instances, and per instance), counted by callgrind: steady figures on a
# shared machine, where the times of build/bench/vesk_bench wander.
#   bench/callgrind.sh [BENCH_BINARY] [FILTER]
set -euo pipefail
bin=${1:-build/bench/vesk_bench}
filter=${2:-'BM_Frame'}
command -v valgrind >/dev/null || "$(dirname "$0")/../scripts/deps.sh" --bench
command -v valgrind >/dev/null || { echo "callgrind.sh: valgrind is not installed" >&2; exit 1; }
names=$("$bin" --benchmark_list_tests=true --benchmark_filter="$filter")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '%-28s %16s %12s %14s\n' benchmark "instructions" instances "per instance"
for name in $names; do
    out="$tmp/cg.out"
    # Both measured functions run World::frame once: a frame, or a load and its first frame.
    counted='rt::World::frame(rt::Renderer&)'
    case $name in
        BM_Load*) measured='*Loader::load(*' ;;
        BM_Draw*) measured='*Level1Play::frame()' ;;
        BM_Copy*) measured='*BareFrame::copy()' counted='SDL_RenderFlush' ;;
        *) measured='*Scene::frame()' ;;
    esac
    valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect="$measured" \
        "$bin" --benchmark_filter="^${name}\$" --benchmark_min_time="${VESK_CALLGRIND_MIN_TIME:-0.01}" --benchmark_format=json \
        --benchmark_out="$tmp/b.json" >/dev/null 2>&1
    # Everything collected is inside the measured frames, each of which calls World::frame
    # once (a bare copy: SDL_RenderFlush).
    python3 - "$out" "$name" "$tmp/b.json" "$counted" <<'PY'
import re, sys
total = calls = 0
names = {}
current_cfn = None
for line in open(sys.argv[1]):
    m = re.match(r'summary: (\d+)', line) or re.match(r'totals: (\d+)', line)
    if m:
        total = max(total, int(m.group(1)))
        continue
    m = re.match(r'(c?)fn=\((\d+)\)(?: (.*))?', line)
    if m:
        if m.group(3): names[m.group(2)] = m.group(3).strip()
        if m.group(1): current_cfn = names.get(m.group(2), '')
        continue
    m = re.match(r'calls=(\d+)', line)
    if m and current_cfn and current_cfn.endswith(sys.argv[4]):
        calls += int(m.group(1))
import json
instances = json.load(open(sys.argv[3]))["benchmarks"][0].get("instances", 0)
per = total // max(calls, 1)
print(f"{sys.argv[2]:<28} {per:>16,} {int(instances):>12,} {per / instances if instances else 0:>14,.0f}")
PY
done
