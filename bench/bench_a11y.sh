#!/usr/bin/env bash
# Runs bench_a11y with what a screen reader needs: a session bus of its
# own, the accessibility bus on it and a virtual screen.
#   bench/bench_a11y.sh BENCH_A11Y_BINARY [REQUESTS]
set -u
bench="${1:?usage: bench/bench_a11y.sh BENCH_A11Y_BINARY [REQUESTS]}"
shift
if [ -z "${BENCH_A11Y_BUS:-}" ]; then
  export BENCH_A11Y_BUS=1
  exec dbus-run-session -- "$0" "$bench" "$@" 2> >(grep -v "Failed to set fd limit" >&2)
fi
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=$!
xvfb-run -a -s "-noreset -screen 0 1280x1024x24" "$bench" "$@"
status=$?
kill "$launcher" 2>/dev/null
exit "$status"
