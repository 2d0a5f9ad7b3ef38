#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tarsel (which starts its daemons).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/setup.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  source "$root/scripts/xvfb.sh"
  start_xvfb
  echo "No display available: Tarsel runs on the virtual X display $DISPLAY (Xvfb)."
fi
"$BUILD_DIR/bin/tarsel" "$@"
