#!/usr/bin/env bash
# Builds every target and runs every test: each stage in scripts/ci, in order. With --linux-only
# the stages of the Windows product are left out: the Windows ones (*-windows.sh, which need
# mingw-w64 and Wine), its 32-bit code as Linux code (*-i686.sh, which needs i386 libraries and
# qemu-user) and the packages stage (its zip holds the Windows programs). The last lines say how
# each 32-bit part of the product ran: under qemu-i386, under 32-bit Wine, or not at all.
set -euo pipefail
cd "$(dirname "$0")/.."
linux_only=false
for arg in "$@"; do
  case $arg in
    --linux-only) linux_only=true ;;
    *) echo "usage: test-all.sh [--linux-only]" >&2; exit 2 ;;
  esac
done
SKARVEL_32BIT_NOTES=$(mktemp)
export SKARVEL_32BIT_NOTES
trap 'rm -f "$SKARVEL_32BIT_NOTES"' EXIT
stages=0 skipped=0
for stage in scripts/ci/*.sh; do
  if $linux_only && [[ $stage == *-windows.sh || $stage == *-i686.sh || $stage == *-packages.sh ]]; then
    skipped=$((skipped + 1))
    continue
  fi
  echo "=== ${stage}"
  bash "${stage}"
  stages=$((stages + 1))
done
# Each stage stops the run at its first failure, so reaching here means every one passed.
if ((skipped)); then
  echo "stages: ${stages} passed, 0 failed, ${skipped} stages of the Windows product left out"
  echo "32-bit code: not run at all (--linux-only)"
else
  echo "stages: ${stages} passed, 0 failed"
  sed 's/^/32-bit: /' "$SKARVEL_32BIT_NOTES"
fi
