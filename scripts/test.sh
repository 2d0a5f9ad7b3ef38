#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: on a private Xvfb
# display, inside a private D-Bus session with an unlocked keyring. Warnings
# are errors in both builds. A second build folder (SANITIZE_DIR) holds the
# daemons and the platform, halvornd and bridge suites built with
# AddressSanitizer and UndefinedBehaviorSanitizer, whose suites run after
# the others; that folder is built while the others run
# (scripts/ctest-in-session.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
CMAKE_OPTIONS="-DTARSEL_WERROR=ON ${CMAKE_OPTIONS:-}"
source "$root/scripts/setup.sh"
SANITIZE_DIR=${SANITIZE_DIR:-$root/build-sanitize}
cmake -S "$root" -B "$SANITIZE_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARSEL_SANITIZE=ON \
  -DTARSEL_WERROR=ON -DTARSEL_BUILD_BENCH=OFF >/dev/null
BUILD_SANITIZED=1
source "$root/scripts/xvfb.sh"
start_xvfb
export BUILD_DIR SANITIZE_DIR BUILD_SANITIZED
# Not exec: the Xvfb started above is ended by this shell's exit trap.
dbus-run-session -- bash "$root/scripts/ctest-in-session.sh"
