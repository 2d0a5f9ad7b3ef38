#!/usr/bin/env bash
# Runs inside the test D-Bus session: unlocks a throw-away login keyring for
# the secret-store tests (its password only guards this run's empty keyring),
# then runs ctest.
set -euo pipefail
keyring_home=$(mktemp -d)
trap 'rm -rf "$keyring_home"' EXIT
eval "$(printf 'tarsel-test' | XDG_DATA_HOME="$keyring_home" DISPLAY= gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL
# Twice as many tests as cores: most of a test's time is spent waiting for a
# daemon, a window or a file event, not computing, so the cores stay busy.
ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 300 -j "$(( $(nproc) * 2 ))"
