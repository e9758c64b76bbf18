#!/usr/bin/env bash
# Bounded libFuzzer runs under ASan and UBSan: loading and converting plans, and reading
# version information out of executable bytes.
set -euo pipefail
seconds="${SKARVEL_FUZZ_SECONDS:-60}"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSKARVEL_WERROR=ON -DSKARVEL_SANITIZE=ON -DSKARVEL_BUILD_FUZZERS=ON \
  -DSKARVEL_BUILD_TESTS=OFF -DSKARVEL_BUILD_BENCHMARKS=OFF
cmake --build build-fuzz --target convert_fuzz version_fuzz app/version.res
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir "$corpus/plans" "$corpus/version"
cp samples/*.pln "$corpus/plans"/
build-fuzz/fuzz/convert_fuzz -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
  "$corpus/plans"
# Seed: our own version block, which the .res file holds after its 64 bytes of headers.
tail -c +65 build-fuzz/app/version.res > "$corpus/version/block"
build-fuzz/fuzz/version_fuzz -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
  "$corpus/version"
