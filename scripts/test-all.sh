#!/usr/bin/env bash
# Builds every target and runs every test: each stage in scripts/ci, in order. With --linux-only
# the Windows stages (*-windows.sh, which need mingw-w64 and Wine) and the packages stage (its zip
# holds the Windows programs) are left out.
set -euo pipefail
cd "$(dirname "$0")/.."
linux_only=false
for arg in "$@"; do
  case $arg in
    --linux-only) linux_only=true ;;
    *) echo "usage: test-all.sh [--linux-only]" >&2; exit 2 ;;
  esac
done
stages=0 skipped=0
for stage in scripts/ci/*.sh; do
  if $linux_only && [[ $stage == *-windows.sh || $stage == *-packages.sh ]]; then
    skipped=$((skipped + 1))
    continue
  fi
  echo "=== ${stage}"
  bash "${stage}"
  stages=$((stages + 1))
done
# Each stage stops the run at its first failure, so reaching here means every one passed.
if ((skipped)); then
  echo "stages: ${stages} passed, 0 failed, ${skipped} Windows and package stages left out"
else
  echo "stages: ${stages} passed, 0 failed"
fi
# Only SKARVEL_ALLOW_WIN64_ONLY=1 gets the Windows stages through where 32-bit programs cannot
# run: say so last too.
source scripts/lib/wine-session.sh
if ! $linux_only && ! wine32_check; then
  echo "!! the 32-bit Windows executables were NOT run: $wine32_reason" >&2
fi
