# Sourced by the window benchmarks: a display to open windows on, $DISPLAY or Xvfb started
# on a free display number (stopped by stop_display, which the caller's trap runs), with room
# for a 3840x2160 window and its frame.
xvfb_pid=
start_display() {
    if [ -n "${DISPLAY:-}" ]; then return; fi
    command -v Xvfb >/dev/null || "$(dirname "${BASH_SOURCE[0]}")/../scripts/deps.sh" --bench
    command -v Xvfb >/dev/null || { echo "$0: no display and no Xvfb" >&2; exit 1; }
    local n
    for n in $(seq 90 120); do [ -e "/tmp/.X11-unix/X$n" ] || break; done
    Xvfb ":$n" -screen 0 3900x2220x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    sleep 1
}
stop_display() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
