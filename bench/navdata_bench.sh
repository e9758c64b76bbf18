#!/usr/bin/env bash
# Plans saved without positions, placed from navigation data of full size, measured side by side
# in one run: 100 MSFS 2024 plans against X-Plane's files (goal: at most twice cat of those
# files to /dev/null) and against a Little Navmap database (goal: at most 20 ms a plan beyond
# the plans' own conversion, the same routes given with their positions), and peak memory
# (goal: at most 64 MB above the plans' own).
# usage: bench/navdata_bench.sh [BUILD_FOLDER]   (default: build)
# Needs hyperfine, python3 and /usr/bin/time. SKARVEL_BENCH_RUNS changes the number of timed
# runs (10); SKARVEL_BENCH_DIR the folder the data is written in (default: under TMPDIR); the
# data (about 350 MB) is made there once by bench/make_navdata.py and kept when
# SKARVEL_BENCH_KEEP is set.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
exe=$build/cli/skarvel-convert
runs=${SKARVEL_BENCH_RUNS:-10}
work=${SKARVEL_BENCH_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/skarvel-navbench.XXXXXX")}
[[ -n "${SKARVEL_BENCH_KEEP:-}" ]] || trap 'rm -rf "$work"' EXIT
cd "$work"
[[ -f data/plans/000.pln ]] || python3 "$here/make_navdata.py" data
files=(data/xplane/earth_fix.dat data/xplane/earth_nav.dat data/xplane/apt.dat)
echo "$(ls data/plans | wc -l) plans; X-Plane files $(du -ck "${files[@]}" | tail -1 | cut -f1) KiB;" \
  "database $(du -k data/little_navmap.sqlite | cut -f1) KiB; $(nproc) CPUs;" \
  "load $(cut -d' ' -f1-3 /proc/loadavg)"
mkdir -p out
# Every file in the page cache before the first timed run, as after any earlier use.
cat "${files[@]}" data/little_navmap.sqlite >/dev/null

echo "== X-Plane files: 100 plans against cat of the files they are placed from"
hyperfine --warmup 1 --runs "$runs" --export-markdown xplane.md \
  -n "skarvel-convert --navdata" "$exe -f -o out --navdata data/xplane data/plans" \
  -n "cat" "cat ${files[*]} > /dev/null" 2>&1 | grep -v '^ *$' || true

echo "== Little Navmap database: 100 plans against the same routes given with positions"
hyperfine --warmup 1 --runs "$runs" --export-markdown database.md \
  -n "skarvel-convert --navdata DATABASE" \
  "$exe -f -o out --navdata data/little_navmap.sqlite data/plans" \
  -n "skarvel-convert (positions given)" "$exe -f -o out data/given" 2>&1 | grep -v '^ *$' || true

echo "== peak memory (maximum resident set size, KiB)"
for run in "--navdata data/xplane data/plans" "--navdata data/little_navmap.sqlite data/plans" \
           "data/given"; do
  # shellcheck disable=SC2086
  /usr/bin/time -f "%M KiB  skarvel-convert $run" "$exe" -f -o out $run
done
