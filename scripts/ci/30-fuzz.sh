#!/usr/bin/env bash
# Bounded libFuzzer runs under ASan and UBSan: loading and converting plans (key=value, the XML
# plans of every planner, X-Plane's, route strings) and reading X-Plane's navigation data lines
# and airways.
set -euo pipefail
seconds="${SKARVEL_FUZZ_SECONDS:-60}"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSKARVEL_WERROR=ON -DSKARVEL_SANITIZE=ON -DSKARVEL_BUILD_FUZZERS=ON \
  -DSKARVEL_BUILD_TESTS=OFF -DSKARVEL_BUILD_BENCHMARKS=OFF
cmake --build build-fuzz --target convert_fuzz xmlplan_fuzz fmsplan_fuzz xplane_fuzz xplane_airways_fuzz routestring_fuzz
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir "$corpus/plans" "$corpus/xml" "$corpus/fms" "$corpus/xplane" "$corpus/routes" "$corpus/airways"
cp samples/*.pln "$corpus/plans"/
cp tests/data/xml/*.pln tests/data/planners/*.lnmpln tests/data/planners/*.fpl "$corpus/xml"/
cp tests/data/planners/*.fms "$corpus/fms"/
i=0
while IFS= read -r -d "" file; do cp "$file" "$corpus/xplane/$((i++))"; done \
  < <(find tests/data/xplane -type f -print0)
cp tests/data/routes/earth_awy.dat "$corpus/airways/"
printf 'EDDF/25C N0460F340 TOBAK2G TOBAK UL607 SPESA UZ650 AMEDI AMED1A LOWW/16\nUL607 TOBAK MIKOS N\nUL607 MIKOS SPESA N\nUZ650 SPESA RODAX F\nUZ650 RODAX AMEDI N\n' >"$corpus/routes/1"
printf 'KLAX 3345N11820W DCT SLI V25 V208 OCN KSAN\nV25 SLI OCN B\nV208 OCN SLI N\n' >"$corpus/routes/2"
printf '<companyroutes><route name="EDDFLOWW">EDDF DCT LOWW</route></companyroutes>' >"$corpus/routes/3"
# libFuzzer reports every new input; keep that in a log and show it whole only on a failure.
fuzz() {
  local target=$1 seeds=$2 log="$corpus/$1.log"
  shift 2
  if ! "build-fuzz/fuzz/$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
       "$@" "$seeds" >"$log" 2>&1; then
    cat "$log"
    echo "30-fuzz: $target FAILED" >&2
    return 1
  fi
  grep -E '^(Done|stat::(number_of_executed_units|new_units_added|peak_rss_mb))' "$log" |
    sed "s/^/30-fuzz: $target: /"
}
fuzz convert_fuzz "$corpus/plans"
fuzz xmlplan_fuzz "$corpus/xml" -max_len=8192 -dict=fuzz/xmlplan.dict
fuzz fmsplan_fuzz "$corpus/fms" -dict=fuzz/fmsplan.dict
fuzz xplane_fuzz "$corpus/xplane"
fuzz xplane_airways_fuzz "$corpus/airways"
fuzz routestring_fuzz "$corpus/routes"
