#!/usr/bin/env bash
# Builds the fuzz tree and runs every fuzz target for longer than ./test does, one after
# another: SECONDS each (default 600), or with --runs until each has executed N inputs.
# Each keeps its corpus across runs in
# fuzz/corpus-local/<target>/ (git-ignored) and starts from it and the committed seeds in
# fuzz/corpus/<target>/. Prints each target's executions (per second of the clock and of
# processor time), coverage and time at the end; an input
# that crashed a target is kept in fuzz/corpus-local/crashes/, and the script then exits 1.
#
#   scripts/fuzz.sh [SECONDS]
#   scripts/fuzz.sh --runs 10000000 [TARGET...]                  # only the targets named
#   CORVANE_FUZZ_BUILD_DIR=build-fuzz-mine scripts/fuzz.sh 60    # another build tree
set -uo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/fuzz.sh [SECONDS] | scripts/fuzz.sh --runs N [TARGET...]" >&2
  exit 2
}
limit=(-max_total_time=600)
targets=()
if [ "${1:-}" = --runs ]; then
  [[ ${2:-} =~ ^[1-9][0-9]*$ ]] || usage
  limit=(-runs="$2")
  targets=("${@:3}")
elif [ $# -gt 0 ]; then
  [[ $1 =~ ^[1-9][0-9]*$ ]] && [ $# -eq 1 ] || usage
  limit=(-max_total_time="$1")
fi
source scripts/setup.sh
corvane_install_missing || { echo "fuzz: could not install the build packages" >&2; exit 1; }

build=${CORVANE_FUZZ_BUILD_DIR:-build-fuzz}
cmake -S . -B "$build" -G Ninja -Wno-dev -DCMAKE_CXX_COMPILER=clang++ -DCORVANE_BUILD_FUZZ=ON \
  -DCORVANE_BUILD_GUI=OFF -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_BENCH=OFF >/dev/null &&
  corvane_build "$build" || { echo "fuzz: the build failed" >&2; exit 1; }

corpus=fuzz/corpus-local
mkdir -p "$corpus/crashes"
failed=()
programs=("$build"/bin/fuzz_*)
if [ ${#targets[@]} -ne 0 ]; then
  programs=()
  for target in "${targets[@]}"; do
    [ -x "$build/bin/fuzz_$target" ] || { echo "fuzz: no target $target" >&2; exit 2; }
    programs+=("$build/bin/fuzz_$target")
  done
fi
for program in "${programs[@]}"; do
  target=${program##*/fuzz_}
  mkdir -p "$corpus/$target"
  log=$corpus/$target.log
  echo "== $target: ${limit[0]#-} (log: $log)"
  # The processor time it got, too: on a shared machine the rate per second of processor
  # time says how fast the target is, the rate per second of the clock how loaded the machine was.
  TIMEFORMAT='%3R %3U %3S'
  times=$( { time "$program" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$corpus/crashes/$target-" "$corpus/$target" "fuzz/corpus/$target" >"$log" 2>&1; } 2>&1 )
  status=$?
  stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -1; }
  last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1)
  cov=$(grep -oE 'cov: [0-9]+' <<<"$last" | cut -d' ' -f2)
  ft=$(grep -oE 'ft: [0-9]+' <<<"$last" | cut -d' ' -f2)
  executions=$(stat number_of_executed_units)
  per_cpu=$(awk -v n="${executions:-0}" -v t="$times" 'BEGIN { split(t, p, " "); s = p[2] + p[3]; print (s > 0 ? int(n / s) : "?") }')
  echo "   executions ${executions:-?} in ${times%% *} s ($(stat average_exec_per_sec)/s, ${per_cpu}/s of processor time)," \
    "cov ${cov:-?}, ft ${ft:-?}, corpus $(find "$corpus/$target" -type f | wc -l) inputs"
  if [ $status -ne 0 ]; then
    grep -E '^(SUMMARY|==[0-9]+==ERROR)|^(radio replies|ini|calibration file|port survey):|Test unit written to' "$log" | sed 's/^/   /'
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
