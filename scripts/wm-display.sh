#!/usr/bin/env bash
# A private Xvfb display run by the openbox window manager, for the tests that
# need a real window manager (frames, minimising, focus). ctest runs
#   wm-display.sh start STATE   as the setup of those tests, and
#   wm-display.sh stop STATE    as their cleanup,
# so the display exists only while such tests run. STATE is a file that
# holds the display name and the two process ids.
set -euo pipefail
action=${1:?start or stop}
state=${2:?state file}

stop_display() {
  [ -f "$state" ] || return 0
  local pids
  pids=$(sed -n 's/^PIDS=//p' "$state")
  for pid in $pids; do
    kill "$pid" 2>/dev/null || true
  done
  rm -f "$state" "$state.openbox.log"
}

wm_ready() {
  xprop -display "$1" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

case "$action" in
start)
  stop_display
  for n in $(seq 150 199); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    setsid Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 1 100); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      kill -0 "$xvfb" 2>/dev/null || break
      sleep 0.1
    done
    # Another run may have taken the same number first: try the next one.
    kill -0 "$xvfb" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ] || continue
    # openbox has been seen to exit at once on a loaded machine; it gets
    # three tries, and its own words are shown when all fail.
    log="$state.openbox.log"
    for try in 1 2 3; do
      DISPLAY=":$n" setsid openbox --sm-disable </dev/null >"$log" 2>&1 &
      wm=$!
      printf 'DISPLAY=:%s\nPIDS=%s %s\n' "$n" "$wm" "$xvfb" >"$state"
      for _ in $(seq 1 200); do
        wm_ready ":$n" && exit 0
        kill -0 "$wm" 2>/dev/null || break
        sleep 0.1
      done
      kill "$wm" 2>/dev/null || true
      sleep 0.5
    done
    echo "openbox did not start on :$n" >&2
    cat "$log" >&2 || true
    stop_display
    exit 1
  done
  echo "no free X display number" >&2
  exit 1
  ;;
stop)
  stop_display
  ;;
*)
  echo "usage: $0 start|stop STATE" >&2
  exit 2
  ;;
esac
