#!/bin/sh
# Runs the whole suite: the native build's tests (unit tests over the fake
# platform, end-to-end tests under Wine), the cross build's tests
# (Windows-side unit tests under Wine), the Windows builder's tests (its
# setups against the native builder's, under Wine) and, with clang, the fuzz build's
# short fuzzing runs, then prints one summary line.
# Failing tests, or a build that failed, never stop the run early; they are
# counted, and the exit code is non-zero when anything failed.
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VORLUNE_BUILD:-$ROOT/build}
JOBS=${JOBS:-$(nproc)}
RESULTS=$BUILD/test-results
rm -rf "$RESULTS"
mkdir -p "$RESULTS"
# Build steps that failed (written by the Makefile) count as failures.
for f in "$BUILD"/BUILD_FAILED-*; do
  [ -f "$f" ] && cp "$f" "$RESULTS/"
done

# run_ctest NAME [LABEL]: the tests of build/NAME, only those labelled LABEL
# when one is given.
run_ctest() {
  name=$1
  dir=$BUILD/$name
  if [ ! -f "$dir/CTestTestfile.cmake" ]; then
    echo "run-tests: $dir is not configured" | tee "$RESULTS/$name.missing"
    return
  fi
  echo "run-tests: ctest in $dir (-j$JOBS)"
  ctest --test-dir "$dir" -j "$JOBS" --output-on-failure --no-tests=error ${2:+-L "$2"} \
    --output-junit "$RESULTS/$name.xml" >"$RESULTS/$name.log" 2>&1
  echo "ctest exit $?" >>"$RESULTS/$name.log"
  echo "run-tests: full output in $RESULTS/$name.log"
  # Failures with their output, then ctest's own totals.
  grep -E "\*\*\*(Failed|Timeout|Exception|Not Run)|tests passed" "$RESULTS/$name.log" | tail -n 40 || true
}

run_ctest native
run_ctest win
run_ctest winbuilder
# The fuzz build exists only where clang is installed (see the Makefile).
if command -v clang++ >/dev/null 2>&1; then
  run_ctest fuzz fuzz
fi
exec python3 "$ROOT/scripts/test_summary.py" "$RESULTS"
