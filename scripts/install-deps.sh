#!/bin/sh
# Installs, with apt-get, the Debian 12 packages the build and the tests need
# that are not installed yet. Does nothing (and needs no network) when
# everything is there.
set -eu

PACKAGES="cmake make g++ python3 file
g++-mingw-w64-i686 mingw-w64-i686-dev binutils-mingw-w64-i686 mingw-w64-tools
wine wine32:i386 wine64 xvfb xauth imagemagick xdotool
googletest libgtest-dev libgmock-dev libtomlplusplus-dev libcli11-dev
zlib1g-dev liblz4-dev liblzma-dev clang libclang-rt-14-dev nsis xz-utils lz4
fonts-dejavu-core openbox osslsigncode
g++-mingw-w64-x86-64 mingw-w64-x86-64-dev binutils-mingw-w64-x86-64"

installed() {
  [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

SUDO=""
if [ "$(id -u)" != 0 ]; then
  SUDO=sudo
fi

# wine32 comes from the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "install-deps: enabling the i386 architecture"
  $SUDO dpkg --add-architecture i386
fi

missing=""
for p in $PACKAGES; do
  installed "$p" || missing="$missing $p"
done

if [ -z "$missing" ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing
