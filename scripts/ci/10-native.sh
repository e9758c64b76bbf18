#!/usr/bin/env bash
# Native Linux build with warnings as errors, and every test.
set -euo pipefail
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARVEL_WERROR=ON
cmake --build build
ctest --test-dir build --output-on-failure -j2
