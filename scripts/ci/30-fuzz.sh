#!/usr/bin/env bash
# A bounded libFuzzer run over loading and converting plans, under ASan and UBSan.
set -euo pipefail
seconds="${SKARVEL_FUZZ_SECONDS:-60}"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSKARVEL_WERROR=ON -DSKARVEL_SANITIZE=ON -DSKARVEL_BUILD_FUZZERS=ON \
  -DSKARVEL_BUILD_TESTS=OFF -DSKARVEL_BUILD_BENCHMARKS=OFF
cmake --build build-fuzz --target convert_fuzz
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp samples/*.pln "$corpus"/
build-fuzz/fuzz/convert_fuzz -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$corpus"
