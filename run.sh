#!/usr/bin/env bash
# Builds rotordesk if needed and starts it.
#   ./run.sh        with the flight controller on USB
#   ./run.sh demo   with the simulated controller
set -u
source "$(dirname "$0")/scripts/setup.sh"
rotordesk_setup || exit 1

program="$BUILD/rotordesk"
case "${1:-}" in
  "") ;;
  demo) program="$BUILD/rotordesk-demo" ;;
  *) echo "usage: ./run.sh [demo]" >&2; exit 2 ;;
esac

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "rotordesk: no display found (DISPLAY and WAYLAND_DISPLAY are not set)." >&2
  echo "Starting it on a virtual screen (Xvfb) instead; nothing will appear on your screen." >&2
  echo "To see the window, run ./run.sh from a desktop session or set DISPLAY." >&2
  exec xvfb-run -a -s "-screen 0 1280x900x24" "$program"
fi
exec "$program"
