#!/usr/bin/env bash
# Runs inside the test D-Bus session: unlocks a throw-away login keyring for
# the secret-store tests (its password only guards this run's empty keyring),
# then runs ctest in the build folder and, when SANITIZE_DIR names a
# sanitized build, in that one too. Names every skipped test case.
#
# With BUILD_SANITIZED=1 (test.sh sets it) the sanitized build is made here,
# beside the ordinary build's suites, which spend most of their time waiting
# for daemons, windows and file events: the build fills those gaps. It runs
# at the lowest priority, so a test's processes get a core whenever they want
# one, and its output goes to a file, printed when the build fails (a failed
# build fails the run, and its suites are not run).
set -euo pipefail
work=$(mktemp -d)
build_pid=
trap '[ -z "$build_pid" ] || kill -- "-$build_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
if [ "${BUILD_SANITIZED:-}" = 1 ]; then
  # Its own process group (setsid), so that the trap above ends the whole
  # build if this script stops early.
  setsid nice -n 19 cmake --build "$SANITIZE_DIR" --target sanitizer_suites --parallel "$(nproc)" \
    >"$work/sanitized-build.log" 2>&1 &
  build_pid=$!
fi
keyring_home=$work/keyring
mkdir "$keyring_home"
eval "$(printf 'tarsel-test' | XDG_DATA_HOME="$keyring_home" DISPLAY= gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL

# The cases a run skipped, with their reasons, from ctest's log of the run
# (ctest shows a skipped suite's output nowhere else).
skipped_cases() {
  local log=$1/Testing/Temporary/LastTest.log
  [ -f "$log" ] || return 0
  grep -a '^Skipped case: ' "$log" | sort -u | sed 's/^Skipped case: /  /' || true
}

# Twice as many tests as cores: most of a test's time is spent waiting for a
# daemon, a window or a file event, not computing, so the cores stay busy.
jobs=$(( $(nproc) * 2 ))
# Runs ctest in a build folder, its output also kept for the totals below.
run_ctest() {
  local dir=$1 out=$2
  shift 2
  ctest --test-dir "$dir" --output-on-failure --timeout 300 -j "$jobs" "$@" 2>&1 | tee "$out"
  return "${PIPESTATUS[0]}"
}
status=0
run_ctest "$BUILD_DIR" "$work/ctest.out" || status=$?

sanitized_status=0
if [ -n "$build_pid" ]; then
  if wait "$build_pid"; then
    echo "Sanitized build: $(tail -1 "$work/sanitized-build.log")"
  else
    sanitized_status=$?
    echo "The sanitized build failed ($sanitized_status):"
    cat "$work/sanitized-build.log"
  fi
  build_pid=
fi
if [ -n "${SANITIZE_DIR:-}" ] && [ "$sanitized_status" -eq 0 ]; then
  # Every report is fatal, in the test binaries and in the daemons they
  # start; the reports land in files, so that one in a daemon that a test
  # did not notice still fails the run. Leaks are not looked for: the
  # children a test forks from its threaded process see leaks that are not
  # (the parent's threads, holding the memory, are not in the child), and
  # glib's D-Bus code behind the keyring keeps memory to the end by design.
  reports=$work/sanitizer
  mkdir "$reports"
  export ASAN_OPTIONS="halt_on_error=1:detect_leaks=0:log_path=$reports/asan"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
  echo "Sanitized suites (AddressSanitizer, UndefinedBehaviorSanitizer):"
  run_ctest "$SANITIZE_DIR" "$work/ctest-sanitized.out" || sanitized_status=$?
  if compgen -G "$reports/*" >/dev/null; then
    echo "Sanitizer reports:"
    for report in "$reports"/*; do
      echo "== $(basename "$report")"
      cat "$report"
    done
    sanitized_status=1
  fi
fi

skipped=$(skipped_cases "$BUILD_DIR"; [ -z "${SANITIZE_DIR:-}" ] || skipped_cases "$SANITIZE_DIR")
if [ -n "$skipped" ]; then
  echo "Skipped test cases:"
  echo "$skipped"
fi
# One closing line for both runs: ctest counts a skipped test among the
# passed ones, here it counts apart.
total=0 failed=0 skips=0
for out in "$work"/ctest*.out; do
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$out" | tail -1 || true)
  if [ -n "$line" ]; then
    total=$((total + $(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")))
    failed=$((failed + $(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")))
  fi
  skips=$((skips + $(grep -c '(Skipped)$' "$out" || true)))
done
echo "Tests: $((total - failed - skips)) passed, $failed failed, $skips skipped"
if [ "$status" -ne 0 ] || [ "$sanitized_status" -ne 0 ]; then
  exit 1
fi
