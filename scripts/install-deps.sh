#!/usr/bin/env bash
# Installs everything the builds and tests need on a fresh Debian 12 machine (as root, or through sudo).
set -euo pipefail
if [[ $(id -u) -ne 0 ]]; then exec sudo bash "$0" "$@"; fi
export DEBIAN_FRONTEND=noninteractive
# The product is a 32-bit Windows program; Wine's 32-bit loader is an i386 package.
dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
apt-get update
apt-get install -y --no-install-recommends \
  ca-certificates cmake ninja-build g++ clang libclang-rt-14-dev \
  libgtest-dev libgmock-dev libbenchmark-dev hyperfine python3 \
  g++-mingw-w64-i686 binutils-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 \
  wine64 fonts-wine xvfb xauth xdotool x11-utils imagemagick x11-apps \
  qt6-base-dev libgl-dev
# Wine for 32-bit programs, and dpkg-shlibdeps for the Linux package's dependencies.
apt-get install -y --no-install-recommends wine32:i386 dpkg-dev file
