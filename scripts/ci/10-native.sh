#!/usr/bin/env bash
# Native Linux build with warnings as errors (the build the Linux package is made from), and
# every test.
set -euo pipefail
source "$(dirname "$0")/../lib/product.sh"
cmake -S . -B build "${product_linux_options[@]}"
cmake --build build
ctest --test-dir build --output-on-failure -j2
