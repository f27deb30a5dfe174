#!/usr/bin/env bash
# Runs every benchmark binary of a build; each prints its figures as `BENCH <name> <value> <unit>` lines.
set -euo pipefail
dir="$1"
status=0
for b in "$dir"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 "$b" --benchmark_min_time=0.2 || status=1
done
exit $status
