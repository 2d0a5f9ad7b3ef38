#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: on a private Xvfb
# display, inside a private D-Bus session with an unlocked keyring.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/setup.sh"
source "$root/scripts/xvfb.sh"
start_xvfb
export BUILD_DIR
# Not exec: the Xvfb started above is ended by this shell's exit trap.
dbus-run-session -- bash "$root/scripts/ctest-in-session.sh"
