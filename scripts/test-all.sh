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
