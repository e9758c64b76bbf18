#!/usr/bin/env bash
# Builds every target and runs every test: each stage in scripts/ci, in order.
set -euo pipefail
cd "$(dirname "$0")/.."
for stage in scripts/ci/*.sh; do
  echo "=== ${stage}"
  bash "${stage}"
done
