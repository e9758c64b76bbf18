#!/usr/bin/env bash
# Times one skarvel-convert call over 10,000 generated plans against cp of the same files,
# and measures the peak memory of converting one plan of 100,000 waypoints.
# usage: bench/cli_bench.sh [SKARVEL_CONVERT]   (default: build/cli/skarvel-convert)
# Needs hyperfine, python3 and /usr/bin/time. SKARVEL_BENCH_PLANS and SKARVEL_BENCH_RUNS
# change the number of plans (10000) and of timed runs (10).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$(realpath "${1:-$here/../build/cli/skarvel-convert}")
plans=${SKARVEL_BENCH_PLANS:-10000}
runs=${SKARVEL_BENCH_RUNS:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 "$here/make_plans.py" plans "$plans"
echo "$plans plans, $(du -sk plans | cut -f1) KiB"

# Every run starts with nothing left to write back from the last one, so that no command
# pays for another's dirty pages.
echo "== new files: the output folders are emptied before every run"
hyperfine --warmup 1 --runs "$runs" --prepare 'rm -rf out copy && mkdir out copy && sync' \
  --export-markdown new.md \
  -n "skarvel-convert -o out -f" "$exe -o out -f plans/*.pln" \
  -n "cp" "cp plans/*.pln copy/"

echo "== replacing: every route file and every copy exists already"
hyperfine --warmup 1 --runs "$runs" --prepare 'sync' --export-markdown replace.md \
  -n "skarvel-convert -o out -f" "$exe -o out -f plans/*.pln" \
  -n "cp" "cp plans/*.pln copy/"
cat new.md replace.md

echo "== peak memory on one plan of 100,000 waypoints"
python3 "$here/make_plans.py" long 1 100000
mkdir -p long-out
/usr/bin/time -v "$exe" -o long-out -f long/PLAN00000.pln 2> time.txt
echo "plan: $(stat -c %s long/PLAN00000.pln) bytes; route: $(stat -c %s long-out/PLAN00000.rte) bytes;" \
  "max RSS: $(sed -n 's/.*Maximum resident set size (kbytes): //p' time.txt) KiB;" \
  "elapsed: $(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' time.txt)"
