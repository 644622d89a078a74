#!/bin/sh
# Runs every fuzz target of the fuzz build for a given time, several at once,
# each from the shipped corpus and the inputs that once failed, then prints
# one line per target: runs, coverage, corpus size, findings.
#   FUZZ_SECONDS  time per target (default 60)
#   FUZZ_JOBS     targets running at the same time, one core each (default 8)
#   FUZZ_TIMEOUT  seconds one input may take before it counts as a finding (10)
#   FUZZ_TARGETS  the targets to run, by name (default: every one built)
#   FUZZ_WORK     scratch folder for the grown corpora, logs and failing inputs
#                 (default build/fuzz-runs); the committed corpus is only read
# The exit code is non-zero when any target found something or stopped early.
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VORLUNE_BUILD:-$ROOT/build}
FUZZERS=$BUILD/fuzz/fuzz
SECONDS_EACH=${FUZZ_SECONDS:-60}
JOBS=${FUZZ_JOBS:-8}
TIMEOUT=${FUZZ_TIMEOUT:-10}
WORK=${FUZZ_WORK:-$BUILD/fuzz-runs}

# One target, run by the parallel loop below: `fuzz-all.sh --one NAME`.
run_one() {
  t=$1
  dir=$WORK/$t
  rm -rf "$dir"
  mkdir -p "$dir/corpus"
  # libFuzzer adds new inputs to the first folder only: the scratch one.
  seeds=
  for d in "$ROOT/fuzz/corpus/$t" "$ROOT/fuzz/regressions/$t"; do
    [ -d "$d" ] && seeds="$seeds $d"
  done
  start=$(date +%s)
  # shellcheck disable=SC2086  # the seed folders are separate words
  "$FUZZERS/$t" -max_total_time="$SECONDS_EACH" -timeout="$TIMEOUT" -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/" "$dir/corpus" $seeds >"$dir/log" 2>&1
  status=$?
  elapsed=$(($(date +%s) - start))
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -n 1)
  # The last status line of libFuzzer ("#N  REDUCE cov: C ft: F corp: K/..").
  cov=$(grep -o 'cov: [0-9]*' "$dir/log" | tail -n 1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$dir/log" | tail -n 1 | cut -d' ' -f2)
  corp=$(grep -o 'corp: [0-9]*' "$dir/log" | tail -n 1 | cut -d' ' -f2)
  findings=$(find "$dir" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' \
    -o -name 'leak-*' \) | wc -l)
  line="$t: ${runs:-?} runs in ${elapsed} s, cov ${cov:-?}, ft ${ft:-?}, corpus ${corp:-?}, findings $findings"
  [ "$status" -ne 0 ] && line="$line (exit $status; see $dir/log)"
  echo "$line" >"$dir/summary"
}

if [ "${1:-}" = "--one" ]; then
  run_one "$2"
  exit 0
fi

if [ ! -d "$FUZZERS" ]; then
  echo "fuzz-all: $FUZZERS not built (make fuzz-build needs clang)" >&2
  exit 2
fi
targets=${FUZZ_TARGETS:-$(cd "$FUZZERS" && for f in fuzz_*; do [ -f "$f" ] && [ -x "$f" ] && echo "$f"; done)}
[ -n "$targets" ] || { echo "fuzz-all: no fuzz targets in $FUZZERS" >&2; exit 2; }
mkdir -p "$WORK"
echo "fuzz-all: $(echo "$targets" | wc -w) targets, $SECONDS_EACH s each, $JOBS at a time; work in $WORK"
for t in $targets; do echo "$t"; done | xargs -P "$JOBS" -I{} sh "$0" --one {}

failed=0
for t in $targets; do
  cat "$WORK/$t/summary"
  grep -q 'findings 0$' "$WORK/$t/summary" || failed=1
done
exit $failed
