#!/usr/bin/env bash
# Takes the README's screenshots offscreen: the main menu, a level with a row near the ball, and both panels.
# Usage: tools/screenshots/take.sh [build/release/jellylanes]
set -euo pipefail
game="${1:-build/release/jellylanes}"
out="docs/screenshots"
mkdir -p "$out"
shot() {
  local name="$1" at="$2"
  shift 2
  local data
  data="$(mktemp -d)"
  SDL_VIDEODRIVER=offscreen "$game" --mute --seed 1 --data-dir "$data" "$@" \
    --screenshot "$out/$name.png" --at "$at" --exit-after-screenshot >/dev/null
  rm -rf "$data"
  echo "$out/$name.png"
}
shot main-menu 1.5
shot level 12.3 --autoplay perfect
shot success-panel 38.6 --autoplay perfect
shot failure-panel 13.0 --autoplay idle
