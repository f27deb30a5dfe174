#!/usr/bin/env bash
# Starts the game in a window; with no display, runs the headless demo and says so.
set -euo pipefail
game="$1"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$game"
fi
echo "No display found: running the headless demo instead of a window."
exec "$game" --demo
