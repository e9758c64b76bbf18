#!/usr/bin/env bash
# Installs everything the builds and tests need on a fresh Debian 12 machine (as root, or through
# sudo). --linux-only leaves out the Windows cross-compilers and Wine: enough for the Linux
# programs and their tests (scripts/test-all.sh --linux-only).
set -euo pipefail
linux_only=false
for arg in "$@"; do
  case $arg in
    --linux-only) linux_only=true ;;
    *) echo "usage: install-deps.sh [--linux-only]" >&2; exit 2 ;;
  esac
done
if [[ $(id -u) -ne 0 ]]; then exec sudo bash "$0" "$@"; fi
export DEBIAN_FRONTEND=noninteractive

# The Linux build, its tests, benchmarks and fuzzers, and the Linux window's X tests.
packages=(
  ca-certificates cmake ninja-build g++ clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev hyperfine python3
  qt6-base-dev libgl-dev
  xvfb xauth xdotool x11-utils imagemagick x11-apps
)
# The Windows builds (mingw-w64) and running them (Wine).
windows_packages=(
  g++-mingw-w64-i686 binutils-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
  wine64 fonts-wine
)
if ! $linux_only; then packages+=("${windows_packages[@]}"); fi

apt-get update
apt-get install -y --no-install-recommends "${packages[@]}"
