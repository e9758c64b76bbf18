#!/usr/bin/env bash
# Builds every target and runs every test: each stage in scripts/ci, in order.
set -euo pipefail
cd "$(dirname "$0")/.."
stages=0
for stage in scripts/ci/*.sh; do
  echo "=== ${stage}"
  bash "${stage}"
  stages=$((stages + 1))
done
# Each stage stops the run at its first failure, so reaching here means every one passed.
echo "stages: ${stages} passed, 0 failed"
# Only SKARVEL_ALLOW_WIN64_ONLY=1 gets here where 32-bit programs cannot run: say so last too.
source scripts/lib/wine-session.sh
if ! wine32_check; then
  echo "!! the 32-bit Windows executables were NOT run: $wine32_reason" >&2
fi
