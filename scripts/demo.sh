#!/bin/sh
# The demo: builds the demo product's setup with the builder and installs it
# unattended (/a) under Wine in a fresh prefix, then shows where its files
# landed. Until the builder and examples/demo/ exist, it runs the bare
# installer stub instead, which explains itself in a box and exits.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VORLUNE_BUILD:-$ROOT/build}
BUILDER=$BUILD/native/vorlune-build
PROJECT=$ROOT/examples/demo/project.toml
STUB=$BUILD/win/vorlune-stub.exe
export VORLUNE_SOURCE_DIR="$ROOT" VORLUNE_WIN_BUILD="$BUILD/win" VORLUNE_NATIVE_BUILD="$BUILD/native"

if [ -x "$BUILDER" ] && [ -f "$PROJECT" ] && "$BUILDER" --help 2>/dev/null | grep -qw build; then
  mkdir -p "$BUILD/demo"
  echo "demo: building $PROJECT"
  "$BUILDER" build "$PROJECT" -o "$BUILD/demo/setup.exe" --stub "$STUB"
  exec python3 "$ROOT/scripts/demo.py" install "$BUILD/demo/setup.exe"
fi
echo "demo: no demo project yet; running the bare installer stub"
exec python3 "$ROOT/scripts/demo.py" stub "$STUB"
