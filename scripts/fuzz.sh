#!/usr/bin/env bash
# Runs every fuzz harness of a fuzz build for SECONDS each on its corpus: the seeds in fuzz/corpus/<name>,
# the shipped assets of its kind, and what earlier runs found (kept in the build folder). Prints each
# harness's executions per second and coverage; a crash stops with status 1 and leaves its input under
# <build>/fuzz/crashes.
set -euo pipefail
build="$1"
seconds="${2:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
declare -A assets=([scene]="Scenes Prefabs" [material]="Materials" [replay]="" [store]="" [sound]="Sound"
  [image]="Canvas Sprites" [font]="Fonts")
mkdir -p "$build/fuzz/crashes"
status=0
for name in ${FUZZ_ONLY:-scene material replay store sound image font}; do
  work="$build/fuzz/corpus/$name"
  mkdir -p "$work"
  dirs=("$work" "$root/fuzz/corpus/$name")
  for a in ${assets[$name]}; do dirs+=("$root/assets/$a"); done
  log="$build/fuzz/$name.log"
  if ! "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=1048576 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz/crashes/$name-" "${dirs[@]}" >"$log" 2>&1; then
    echo "fuzz_$name: FAILED, see $log"
    grep -E "ERROR|SUMMARY|Test unit written" "$log" | head -5 || true
    status=1
    continue
  fi
  speed=$(grep -o 'average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
  cov=$(grep -oE '#[0-9]+[[:space:]]+DONE[[:space:]]+cov: [0-9]+ ft: [0-9]+' "$log" | grep -oE 'cov: [0-9]+ ft: [0-9]+' || echo '?')
  echo "fuzz_$name: ${seconds} s, ${speed} execs/s, ${cov}"
done
exit $status
