#!/usr/bin/env bash
# Plans saved without positions, placed from navigation data of full size, measured side by side
# in one run: 100 MSFS 2024 plans against X-Plane's files (goal: at most twice cat of those
# files to /dev/null) and against a Little Navmap database (goal: at most 20 ms a plan beyond
# the plans' own conversion, the same routes given with their positions), and peak memory
# (goal: at most 64 MB above the plans' own). With a second build folder (a build before a change),
# its skarvel-convert runs beside the first in every plan measurement, interleaved by hyperfine.
# Then a company-route file of 1,000 route strings expanded through earth_awy.dat (about 150,000
# segments) against the same 100 plans and X-Plane files (goal: at most 1.5 times the plans'
# time), after a check that every route converts, beside the same routes of their airports alone
# (what their 1,000 route files cost without airways), and its peak memory.
# usage: bench/navdata_bench.sh [BUILD_FOLDER [BEFORE_BUILD_FOLDER]]   (default: build)
# Needs hyperfine, python3 and /usr/bin/time. SKARVEL_BENCH_RUNS changes the number of timed
# runs (10); SKARVEL_BENCH_DIR the folder the data is written in (default: under TMPDIR); the
# data (about 450 MB) is made there once by bench/make_navdata.py and kept when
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
[[ -f data/plans/000.pln && -f data/xplane/earth_awy.dat ]] || python3 "$here/make_navdata.py" data
files=(data/xplane/earth_fix.dat data/xplane/earth_nav.dat data/xplane/apt.dat)
echo "$(ls data/plans | wc -l) plans; X-Plane files $(du -ck "${files[@]}" | tail -1 | cut -f1) KiB;" \
  "database $(du -k data/little_navmap.sqlite | cut -f1) KiB; $(nproc) CPUs;" \
  "load $(cut -d' ' -f1-3 /proc/loadavg)"
mkdir -p out
# Every file in the page cache before the first timed run, as after any earlier use.
cat "${files[@]}" data/xplane/earth_awy.dat data/companyroutes.xml data/little_navmap.sqlite \
  >/dev/null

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

# The median of a column of numbers on standard input.
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

echo "== company routes: 1,000 route strings against the 100 plans, both with X-Plane's files"
routes=$(grep -c '<route ' data/companyroutes.xml)
echo "$routes routes; earth_awy.dat $(du -k data/xplane/earth_awy.dat | cut -f1) KiB," \
  "$(grep -c ' [NFB] [12] ' data/xplane/earth_awy.dat) rows; load $(cut -d' ' -f1-3 /proc/loadavg)"
# A route that fails would leave its work undone and the figures meaningless.
rm -rf routes && mkdir routes
status=0
"$exe" -f -o routes --navdata data/xplane data/companyroutes.xml >/dev/null 2>routes.err || status=$?
converted=$(find routes -name '*.rte' | wc -l)
if [[ $status != 0 || $converted != "$routes" ]]; then
  echo "not measured: exit status $status, $converted route files of $routes:" >&2
  head -5 routes.err >&2
  exit 1
fi
echo "every route converts: exit status 0, $converted route files"
company=("$exe" -f -o routes --navdata data/xplane data/companyroutes.xml)
plans=("$exe" -f -o out --navdata data/xplane data/plans)
# The same routes without their airways and points ("EDDF DCT LOWW"): what writing 1,000 route
# files and placing 2,000 airports costs, beside the plans' 100.
python3 -c 'import re, sys
def ends(m):
    tokens = m.group(2).split()
    return "<route name=\"%s\">%s DCT %s</route>" % (m.group(1), tokens[0], tokens[-1])
sys.stdout.write(re.sub(r"<route name=\"([^\"]*)\">([^<]*)</route>", ends, sys.stdin.read()))' \
  <data/companyroutes.xml >airports.xml
rm -rf airports && mkdir airports
airports=("$exe" -f -o airports --navdata data/xplane airports.xml)
hyperfine --warmup 1 --runs "$runs" --export-markdown companyroutes.md \
  -n "company routes" "${company[*]}" -n "100 plans" "${plans[*]}" 2>&1 | grep -v '^ *$' || true

echo "== company routes, interleaved: $runs rounds of each in turn; medians of wall and CPU seconds"
rm -f times.routes times.plans times.airports
for ((round = 0; round < runs; round++)); do
  /usr/bin/time -a -o times.routes -f "%e %U %S" "${company[@]}"
  /usr/bin/time -a -o times.plans -f "%e %U %S" "${plans[@]}"
  /usr/bin/time -a -o times.airports -f "%e %U %S" "${airports[@]}"
done
wall() { cut -d' ' -f1 "$1" | median; }
cpu() { awk '{print $2 + $3}' "$1" | median; }
ratio() { awk "BEGIN {printf \"%.2f\", $1 / $2}"; }
for kind in wall cpu; do
  r=$($kind times.routes) p=$($kind times.plans) a=$($kind times.airports)
  echo "$kind: company routes $r s, 100 plans $p s, ratio $(ratio "$r" "$p") (goal: at most 1.5);" \
    "the routes' airports alone $a s, ratio $(ratio "$a" "$p")"
done
echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/time -f "peak memory: %M KiB  company routes" "${company[@]}"
