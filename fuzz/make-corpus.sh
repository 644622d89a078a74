#!/bin/sh
# Rewrites the seed corpus under fuzz/corpus/ from the builder's writers:
# builds the seed writer in a native build folder (default build/native)
# and runs it over its built-in setups and the demo project.
#   sh fuzz/make-corpus.sh [BUILD_DIR]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/native}
[ -f "$BUILD/CMakeCache.txt" ] || cmake -S "$ROOT" -B "$BUILD" >/dev/null
cmake --build "$BUILD" --target fuzz-seeds -j "$(nproc)"
rm -rf "$ROOT/fuzz/corpus"
"$BUILD/fuzz/fuzz-seeds" "$ROOT/fuzz/corpus" "$ROOT/examples/demo/project.toml"
du -sh "$ROOT/fuzz/corpus"
