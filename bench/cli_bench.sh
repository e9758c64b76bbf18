#!/usr/bin/env bash
# The whole-command benchmarks, each measured side by side with its reference in one run:
# 10,000 plans into an empty folder and replacing their route files against cp of the same
# files followed by sync -f on the copies (both then on the disk, as a run's route files are when
# it exits), one plan of 100,000 waypoints through standard input against cat, and peak memory.
# usage: bench/cli_bench.sh [BUILD_FOLDER]   (default: build)
# Needs hyperfine, python3 and /usr/bin/time. SKARVEL_BENCH_PLANS and SKARVEL_BENCH_RUNS
# change the number of plans (10000) and of timed runs (10); SKARVEL_BENCH_DIR the folder the
# files are written in (default: a new folder under TMPDIR, so the file system of /tmp).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
exe=$build/cli/skarvel-convert
plans=${SKARVEL_BENCH_PLANS:-10000}
runs=${SKARVEL_BENCH_RUNS:-10}
work=$(mktemp -d "${SKARVEL_BENCH_DIR:-${TMPDIR:-/tmp}}/skarvel-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 "$here/make_plans.py" plans "$plans"
echo "$plans plans, $(du -sk plans | cut -f1) KiB; $(nproc) CPUs; load $(cut -d' ' -f1-3 /proc/loadavg)"

# Every run starts with nothing left to write back from the last one, so that no command
# pays for another's dirty pages.
echo "== new files: the output folders are emptied before every run"
hyperfine --warmup 1 --runs "$runs" --prepare 'rm -rf out copy && mkdir out copy && sync' \
  --export-markdown new.md --export-json new.json \
  -n "skarvel-convert -o out -f" "$exe -o out -f plans/*.pln" \
  -n "cp + sync -f" "sh -c 'cp plans/*.pln copy/ && sync -f copy'" 2>&1 | grep -v '^ *$' || true

echo "== replacing: every route file and every copy exists already"
hyperfine --warmup 1 --runs "$runs" --prepare 'sync' \
  --export-markdown replace.md --export-json replace.json \
  -n "skarvel-convert -o out -f" "$exe -o out -f plans/*.pln" \
  -n "cp + sync -f" "sh -c 'cp plans/*.pln copy/ && sync -f copy'" 2>&1 | grep -v '^ *$' || true

echo "== one plan of 100,000 waypoints through standard input"
python3 "$here/make_plans.py" long 1 100000
hyperfine --warmup 2 --runs "$((runs * 2))" --export-markdown long.md --export-json long.json \
  -n "skarvel-convert -" "$exe - < long/PLAN00000.pln > /dev/null" \
  -n "cat" "cat long/PLAN00000.pln > /dev/null" 2>&1 | grep -v '^ *$' || true

# Median ratios, from the JSON hyperfine wrote.
python3 - <<'PY'
import json, statistics
for name in ("new", "replace", "long"):
    runs = json.load(open(name + ".json"))["results"]
    ours, ref = (statistics.median(r["times"]) for r in runs)
    print(f"{name:8s} median {ours * 1000:8.1f} ms against {ref * 1000:7.1f} ms: {ours / ref:5.2f} times")
PY
cat new.md replace.md long.md

echo "== peak memory on one plan of 100,000 waypoints"
mkdir -p long-out
/usr/bin/time -v "$exe" -o long-out -f long/PLAN00000.pln 2> time.txt
/usr/bin/time -v "$exe" - < long/PLAN00000.pln 2> time-stdin.txt > /dev/null
rss() { sed -n 's/.*Maximum resident set size (kbytes): //p' "$1"; }
echo "plan: $(stat -c %s long/PLAN00000.pln) bytes; route: $(stat -c %s long-out/PLAN00000.rte) bytes;" \
  "max RSS: $(rss time.txt) KiB as a file, $(rss time-stdin.txt) KiB through standard input"

if [[ -x $build/bench/skarvel_bench ]]; then
  echo "== time per waypoint, 1,000 to 100,000 waypoints (load from memory, convert, route text)"
  "$build/bench/skarvel_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
fi
