#!/usr/bin/env bash
# Plans saved without positions, placed from navigation data of full size, measured side by side
# in one run: 100 MSFS 2024 plans against X-Plane's files (goal: at most twice cat of those
# files to /dev/null) and against a Little Navmap database (goal: at most 20 ms a plan beyond
# the plans' own conversion, the same routes given with their positions), and peak memory
# (goal: at most 64 MB above the plans' own). With a second build folder (a build before a change),
# its skarvel-convert runs beside the first in every measurement, interleaved by hyperfine.
# usage: bench/navdata_bench.sh [BUILD_FOLDER [BEFORE_BUILD_FOLDER]]   (default: build)
# Needs hyperfine, python3 and /usr/bin/time. SKARVEL_BENCH_RUNS changes the number of timed
# runs (10); SKARVEL_BENCH_DIR the folder the data is written in (default: under TMPDIR); the
# data (about 350 MB) is made there once by bench/make_navdata.py and kept when
# SKARVEL_BENCH_KEEP is set.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
exe=$build/cli/skarvel-convert
programs=("$exe") names=("skarvel-convert")
if [[ -n "${2:-}" ]]; then
  programs+=("$(realpath "$2")/cli/skarvel-convert") names+=("before: skarvel-convert")
fi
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

# hyperfine's "-n NAME COMMAND" of each build for the same arguments, ours first.
runs_of() {
  local i
  for i in "${!programs[@]}"; do
    commands+=(-n "${names[i]} $1" "${programs[i]} -f -o out $2")
  done
}

echo "== X-Plane files: 100 plans against cat of the files they are placed from"
commands=()
runs_of "--navdata" "--navdata data/xplane data/plans"
hyperfine --warmup 1 --runs "$runs" --export-markdown xplane.md "${commands[@]}" \
  -n "cat" "cat ${files[*]} > /dev/null" 2>&1 | grep -v '^ *$' || true

# hyperfine runs one command's runs after another's; here they take turns, round by round, so that
# a machine's slow phase falls on both.
echo "== X-Plane files, interleaved: $runs rounds of each in turn; medians of wall and CPU seconds"
rm -f times.*
for ((round = 0; round < runs; round++)); do
  for i in "${!programs[@]}"; do
    /usr/bin/time -a -o "times.$i" -f "%e %U %S" "${programs[i]}" -f -o out \
      --navdata data/xplane data/plans
  done
  /usr/bin/time -a -o times.cat -f "%e %U %S" sh -c "cat ${files[*]} > /dev/null"
done
for i in "${!programs[@]}" cat; do
  name=cat
  [[ $i == cat ]] || name=${names[i]}
  echo "$name: wall $(cut -d' ' -f1 "times.$i" | sort -n | awk '{v[NR]=$1} END{print v[int((NR+1)/2)]}')" \
    "CPU $(awk '{print $2 + $3}' "times.$i" | sort -n | awk '{v[NR]=$1} END{print v[int((NR+1)/2)]}')"
done

echo "== Little Navmap database: 100 plans against the same routes given with positions"
commands=()
runs_of "--navdata DATABASE" "--navdata data/little_navmap.sqlite data/plans"
hyperfine --warmup 1 --runs "$runs" --export-markdown database.md "${commands[@]}" \
  -n "skarvel-convert (positions given)" "$exe -f -o out data/given" 2>&1 | grep -v '^ *$' || true

echo "== peak memory (maximum resident set size, KiB)"
for run in "--navdata data/xplane data/plans" "--navdata data/little_navmap.sqlite data/plans" \
           "data/given"; do
  for program in "${programs[@]}"; do
    # shellcheck disable=SC2086
    /usr/bin/time -f "%M KiB  $program $run" "$program" -f -o out $run
  done
done
