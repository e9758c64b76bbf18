#!/usr/bin/env bash
# Windows builds: the i686 product and an x86_64 twin, both with warnings as errors. The i686
# executables are inspected and run in a 32-bit Wine prefix in a headless X server (version
# information, file operations, the converter and its command-line habits); the x86_64
# converter runs in a 64-bit prefix. Both converters must agree with the native build. Where the
# kernel runs no 32-bit programs the x86_64 executables take the i686 ones' place.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/wine-session.sh
# Where 32-bit programs cannot run, the 64-bit executables stand in, and one line says why.
arch=$(product_arch 40-windows)
product=build-$arch

source scripts/lib/product.sh
cmake -S . -B build-win32 "${product_win32_options[@]}"
cmake --build build-win32 -j2
cmake -S . -B build-win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DSKARVEL_WERROR=ON
cmake --build build-win64 -j2
cmake -S . -B build -G Ninja -DSKARVEL_WERROR=ON >/dev/null

fail() { echo "40-windows: $*" >&2; exit 1; }
tmp=$(mktemp -d)
cleanup() {
  wine_session_stop
  rm -rf "$tmp"
}
trap cleanup EXIT

# The programs we ship must be in both builds once their sources are there.
exes=(tools/skarvel-versioninfo.exe cli/skarvel-convert.exe app/skarvel.exe)

# --- the i686 executables: machine, imports, resources ----------------------------------------
for exe in "${exes[@]}"; do
  file="build-win32/$exe"
  [[ -f "$file" ]] || fail "$file was not built"
  dump=$(i686-w64-mingw32-objdump -p "$file")
  grep -q 'file format pei-i386' <<<"$dump" || fail "$file is not a PE32 i386 image"
  grep -qP '^Magic\s+010b' <<<"$dump" || fail "$file has no PE32 optional header"
  while read -r dll; do
    case "${dll,,}" in
      kernel32.dll | user32.dll | gdi32.dll | shell32.dll | ole32.dll | comctl32.dll | \
        comdlg32.dll | advapi32.dll | version.dll | msvcrt.dll | shlwapi.dll | oleaut32.dll) ;;
      *) fail "$file imports $dll, which is not part of Windows" ;;
    esac
  done < <(sed -n 's/^\s*DLL Name: //p' <<<"$dump")
  resources=$(sed -n '/The .rsrc Resource Directory section/,$p' <<<"$dump")
  for type in 'ID: 0x000010' 'ID: 0x00000e' 'ID: 0x000003' 'ID: 0x000018' 'MAINICON'; do
    grep -q "$type" <<<"$resources" || fail "$file lacks resource $type"
  done
done
# The icon drawn by our script is the one compiled in.
python3 app/draw_icon.py "$tmp/skarvel.ico"
cmp "$tmp/skarvel.ico" app/skarvel.ico || fail "app/skarvel.ico differs from what app/draw_icon.py draws"

# --- the product under Wine ----------------------------------------------------------------
mkdir "$tmp/$arch"
wine_session_start "$tmp/$arch" 1024x768x24 "$arch" || fail "no Wine session ($arch)"
echo "40-windows: running the executables of $product in a $arch prefix"

# The Windows version API reads, from every PE32 and PE32+ file, the version the build was made
# with (skarvel_version.h). Wine names 0x0409 just "English" where Windows says "English (United
# States)", so the language line is compared without the region.
define() { sed -n "s/^#define SKARVEL_$1 \"\(.*\)\"$/\1/p" build-win32/generated/skarvel_version.h; }
printf '%s\n' "CompanyName=$(define COMPANY_NAME)" FileDescription= "FileVersion=$(define FILE_VERSION)" \
  "InternalName=$(define INTERNAL_NAME)" "LegalCopyright=$(define COPYRIGHT)" LegalTradeMarks= \
  OriginalFilename= "ProductName=$(define PRODUCT_NAME)" "ProductVersion=$(define PRODUCT_VERSION)" \
  "Comments=$(define COMMENTS)" Language:English >"$tmp/version.txt"
winexes=()
for exe in "${exes[@]}"; do winexes+=("$PWD/build-win32/$exe" "$PWD/build-win64/$exe"); done
for file in "${winexes[@]}"; do
  "$wine" "$product/tools/skarvel-versioninfo.exe" "$(winpath "$file")" | tr -d '\r' \
    | sed -E 's/^(Language:[^(]*) \(.*\)$/\1/' >"$tmp/wine.txt"
  diff -u "$tmp/version.txt" "$tmp/wine.txt" || fail "the Windows API reads $file's version differently"
done
mkdir "$tmp/version"
"$wine" "$product/tests/win32/version_check.exe" "$(winpath "$tmp/version")" | tr -d '\r'
echo "40-windows: ${#winexes[@]} executables carry this build's version information"

# The file operations on a Windows file system.
mkdir "$tmp/files"
"$wine" "$product/tests/win32/files_check.exe" "$(winpath "$tmp/files")" | tr -d '\r'

# Little Navmap's folder in %APPDATA% and a database read from there with the product's SQLite.
python3 -c 'import sqlite3, sys; sqlite3.connect(sys.argv[1]).executescript(open(sys.argv[2]).read())' \
  "$tmp/navdata.sqlite" tests/data/navdata/little_navmap.sql
"$wine" "$product/tests/win32/navdata_check.exe" "$(winpath "$tmp/navdata.sqlite")" | tr -d '\r' ||
  fail "navdata_check failed"

# MSFS 2024 plans placed from navigation data: the database navdata_check left in %APPDATA%,
# found by itself (without the file it left beside it that is no database), and X-Plane files
# named with --navdata; the same route files as the native converter's.
cmake --build build -j2 --target skarvel-convert
lnmfolder=$(find "$WINEPREFIX/drive_c/users" -type d -name little_navmap_db | head -1)
[[ -f "$lnmfolder/little_navmap_msfs24.sqlite" ]] || fail "no database in %APPDATA% to convert with"
rm -f "$lnmfolder/little_navmap_msfs.sqlite"
mkdir "$tmp/nav-linux" "$tmp/nav-found" "$tmp/nav-xplane"
build/cli/skarvel-convert -o "$tmp/nav-linux" --navdata "$tmp/navdata.sqlite" tests/data/navplans/*.pln ||
  fail "the native converter failed on the MSFS 2024 plans"
navplans=()
for plan in tests/data/navplans/*.pln; do navplans+=("$(winpath "$PWD/$plan")"); done
"$wine" "$product/cli/skarvel-convert.exe" -o "$(winpath "$tmp/nav-found")" "${navplans[@]}" ||
  fail "MSFS 2024 plans with the database in %APPDATA% failed"
diff -r "$tmp/nav-linux" "$tmp/nav-found" || fail "routes placed from %APPDATA%'s database differ"
"$wine" "$product/cli/skarvel-convert.exe" -o "$(winpath "$tmp/nav-xplane")" \
  --navdata "$(winpath "$PWD/tests/data/xplane/X-Plane 12")" "${navplans[@]}" ||
  fail "MSFS 2024 plans with --navdata X-Plane failed"
for route in tests/data/navplans/*.rte; do
  cmp "$route" "$tmp/nav-xplane/${route##*/}" || fail "${route##*/} placed from X-Plane differs"
done
# Route strings through airways, from X-Plane files: a --route and a company-route file give
# the route file of the same route saved as a plan with its positions.
mkdir "$tmp/routes-win"
printf '<companyroutes><route name="EDDFLOWW1">EDDF/25C N0460F340 TOBAK2G TOBAK UL607 SPESA UZ650 AMEDI AMED1A LOWW/16</route></companyroutes>' \
  >"$tmp/companyroutes.xml"
"$wine" "$product/cli/skarvel-convert.exe" -o "$(winpath "$tmp/routes-win")" \
  --navdata "$(winpath "$PWD/tests/data/routes")" --route "EDDF TOBAK UL607 UZ650 AMEDI LOWW" \
  "$(winpath "$tmp/companyroutes.xml")" || fail "route strings failed"
build/cli/skarvel-convert - <tests/data/routes/EDDF-LOWW.pln >"$tmp/EDDF-LOWW.rte" ||
  fail "the native converter failed on EDDF-LOWW.pln"
for route in EDDFLOWW EDDFLOWW1; do
  cmp "$tmp/EDDF-LOWW.rte" "$tmp/routes-win/$route.rte" || fail "$route.rte differs from the plan's"
done
echo "40-windows: route strings through airways give the plan's route file"
# The XML plans below are compared without any navigation data on either side.
rm -rf "$lnmfolder"
echo "40-windows: MSFS 2024 plans placed from %APPDATA%'s database and from X-Plane files"

# The converter writes the same route files on Windows as on Linux: the sample, the number
# fixtures and plans of every kind the generator makes (versions 8, 9 and 10).
cmake --build build -j2 --target skarvel-convert
mkdir "$tmp/generated" "$tmp/linux"
python3 bench/make_plans.py --odd-minutes "$tmp/generated" 40
plans=(samples/*.pln tests/data/*.pln "$tmp"/generated/*.pln)
winplans=()
for plan in "${plans[@]}"; do
  [[ $plan == /* ]] || plan="$PWD/$plan"
  winplans+=("$(winpath "$plan")")
done
build/cli/skarvel-convert -f -o "$tmp/linux" "${plans[@]}" || fail "the native converter failed"
count=$(find "$tmp/linux" -name '*.rte' | wc -l)
[[ $count -eq ${#plans[@]} ]] || fail "the native converter wrote $count of ${#plans[@]} route files"
# compare_converter BUILD: that build's converter, run in the current prefix, against Linux.
compare_converter() {
  rm -rf "$tmp/windows"
  mkdir "$tmp/windows"
  "$wine" "$1/cli/skarvel-convert.exe" -f -o "$(winpath "$tmp/windows")" "${winplans[@]}" ||
    fail "the converter of $1 failed"
  diff -r "$tmp/linux" "$tmp/windows" || fail "route files differ between Linux and $1"
  echo "40-windows: $count route files byte-identical between Linux and $1"
}
compare_converter "$product"

# cmd.exe hands "*.pln" to the program as typed: the converter expands it, sorted by name
# (byte order), leaving out folders and what matches no plan; a folder stands for its plans.
convert="$(winpath "$PWD/$product/cli/skarvel-convert.exe")"
# cmdrun ARGS: the converter with ARGS, as a line of a batch file run by cmd.exe in $tmp/cmd.
# Wine's cmd.exe now and then fails to start a program at all ("ShellExecuteEx failed: Internal
# error", seen once in many runs): the converter did not run then, so it is started again.
cmdrun() {
  printf '@%s %s\r\n' "$convert" "$1" >"$tmp/cmd/run.cmd"
  local said status attempt
  for attempt in 1 2 3; do
    status=0
    said=$(cd "$tmp/cmd" && "$wine" cmd /c run.cmd 2>&1) || status=$?
    [[ $said == *"ShellExecuteEx failed"* ]] || break
    echo "40-windows: cmd.exe could not start the converter (try $attempt), once more" >&2
    sleep 1
  done
  [[ -z $said ]] || printf '%s\n' "$said" | tr -d '\r'
  return "$status"
}
mkdir -p "$tmp/cmd/sub" "$tmp/cmd/dir.pln"
for name in B.pln "a b.PLN" notes.txt sub/c.pln sub/D.Pln; do cp samples/EDDM-LOWW.pln "$tmp/cmd/$name"; done
cmdrun '-f *.pln' >"$tmp/said.txt" || fail "*.pln from cmd.exe: $(cat "$tmp/said.txt")"
[[ ! -s "$tmp/said.txt" ]] || fail "*.pln from cmd.exe said: $(cat "$tmp/said.txt")"
[[ $(cd "$tmp/cmd" && echo *.rte) == "B.rte a b.rte" ]] || fail "*.pln gave $(cd "$tmp/cmd" && echo *.rte)"
cmp -s "$tmp/cmd/a b.rte" tests/data/EDDM-LOWW.rte || fail "*.pln from cmd.exe: a b.rte differs"
# Quoted patterns expand too; kept route files show the order in which plans were taken.
printf '%s: route file exists (use -f to replace it)\n' B.pln "a b.PLN" >"$tmp/expected.txt"
cmdrun '"*.pln" "sub\?.?ln"' >"$tmp/said.txt" && fail "existing route files were not reported"
diff -u "$tmp/expected.txt" "$tmp/said.txt" || fail "quoted patterns from cmd.exe"
[[ -f "$tmp/cmd/sub/c.rte" && -f "$tmp/cmd/sub/D.rte" ]] || fail "sub\\?.?ln wrote $(ls "$tmp/cmd/sub")"
printf '%s: route file exists (use -f to replace it)\n' 'sub\D.Pln' 'sub\c.pln' >"$tmp/expected.txt"
cmdrun 'sub' >"$tmp/said.txt" && fail "a folder argument: existing route files were not reported"
diff -u "$tmp/expected.txt" "$tmp/said.txt" || fail "a folder argument from cmd.exe"
printf '%s\n' '*.xyz: no file matches' 'x\*.pln: no file matches' \
  'dir.pln: no flight plans (.pln, .lnmpln, .fms, .fpl, .txt, .xml) in this folder' >"$tmp/expected.txt"
cmdrun '*.xyz x\*.pln dir.pln' >"$tmp/said.txt" && fail "patterns that match nothing passed"
diff -u "$tmp/expected.txt" "$tmp/said.txt" || fail "patterns that match nothing"
echo "40-windows: *.pln, quoted patterns and folders from cmd.exe"

# XML plans likewise, in every encoding and shape of the tests and one of 2,000 waypoints; the two
# MSFS 2024 plans fail on both with the same reason.
mkdir "$tmp/xml" "$tmp/xml-linux"
cp tests/data/xml/*.pln "$tmp/xml/"
python3 bench/make_xml_plan.py 2000 >"$tmp/xml/long.pln"
xmlplans=("$tmp"/xml/*.pln)
winxml=()
for plan in "${xmlplans[@]}"; do winxml+=("$(winpath "$plan")"); done
# Where Little Navmap's databases were looked for differs between the systems.
reasons() {
  tr -d '\r' | sed -E 's/^.*[\\/]([^\\/]*\.pln: )/\1/; s/ is in [^)]*little_navmap_db[\\/]\)/ is in DB)/' |
    sort
}
build/cli/skarvel-convert -f -o "$tmp/xml-linux" "${xmlplans[@]}" 2>&1 | reasons >"$tmp/xml-linux.txt" || true
xmlcount=$(find "$tmp/xml-linux" -name '*.rte' | wc -l)
[[ $xmlcount -eq $((${#xmlplans[@]} - 2)) ]] || fail "the native converter wrote $xmlcount XML route files"
[[ $(wc -l <"$tmp/xml-linux.txt") -eq 2 ]] || fail "XML plans failed: $(cat "$tmp/xml-linux.txt")"
# compare_xml BUILD: that build's converter on the XML plans, in the current prefix.
compare_xml() {
  rm -rf "$tmp/xml-windows"
  mkdir "$tmp/xml-windows"
  "$wine" "$1/cli/skarvel-convert.exe" -f -o "$(winpath "$tmp/xml-windows")" "${winxml[@]}" 2>&1 |
    reasons >"$tmp/xml-windows.txt" || true
  diff -r "$tmp/xml-linux" "$tmp/xml-windows" || fail "XML route files differ between Linux and $1"
  diff -u "$tmp/xml-linux.txt" "$tmp/xml-windows.txt" || fail "XML plans fail differently in $1"
  echo "40-windows: $xmlcount XML route files byte-identical between Linux and $1, 2 failures alike"
}
compare_xml "$product"

# The other planners' plans likewise, through a folder argument: one route in six plans of four
# formats, each planner's plan of the example route, and broken plans that fail alike.
mkdir "$tmp/planners" "$tmp/planners-linux"
cp tests/data/planners/*.{pln,lnmpln,fms,fpl} "$tmp/planners/"
printf 'I\r\n1100 Version\r\nNUMENR 2\r\n' >"$tmp/planners/broken.FMS"
printf '<LittleNavmap><Flightplan/></LittleNavmap>' >"$tmp/planners/broken.lnmpln"
printf '<flight-plan><waypoint-table/><route><route-point/></route></flight-plan>' \
  >"$tmp/planners/broken.Fpl"
planner_reasons() { tr -d '\r' | sed -E 's/^.*[\\/]([^\\/:]*\.(pln|lnmpln|fms|fpl): )/\1/I' | sort; }
build/cli/skarvel-convert -f -o "$tmp/planners-linux" "$tmp/planners" 2>&1 |
  planner_reasons >"$tmp/planners-linux.txt" || true
plannercount=$(find "$tmp/planners-linux" -name '*.rte' | wc -l)
[[ $plannercount -eq 9 ]] || fail "the native converter wrote $plannercount of 9 planners' route files"
[[ $(wc -l <"$tmp/planners-linux.txt") -eq 3 ]] ||
  fail "planners' plans failed: $(cat "$tmp/planners-linux.txt")"
for route in "$tmp"/planners-linux/kinds-*.rte; do
  cmp -s "$route" tests/data/planners/kinds.rte || fail "$route differs from kinds.rte"
done
# compare_planners BUILD: that build's converter on the planners' folder, in the current prefix.
compare_planners() {
  rm -rf "$tmp/planners-windows"
  mkdir "$tmp/planners-windows"
  "$wine" "$1/cli/skarvel-convert.exe" -f -o "$(winpath "$tmp/planners-windows")" \
    "$(winpath "$tmp/planners")" 2>&1 | planner_reasons >"$tmp/planners-windows.txt" || true
  diff -r "$tmp/planners-linux" "$tmp/planners-windows" ||
    fail "planners' route files differ between Linux and $1"
  diff -u "$tmp/planners-linux.txt" "$tmp/planners-windows.txt" ||
    fail "planners' plans fail differently in $1"
  echo "40-windows: $plannercount planners' route files byte-identical between Linux and $1, 3 failures alike"
}
compare_planners "$product"

# The converter's own mistakes on Windows: an argument that names nothing, a device, a run
# without a plan, two plans for one route file.
mkdir "$tmp/cli" "$tmp/cli/a" "$tmp/cli/b"
cp samples/EDDM-LOWW.pln "$tmp/cli/a/X.pln"
cp samples/EDDM-LOWW.pln "$tmp/cli/b/X.pln"
printf 'text\r\n' >"$tmp/cli/notes.doc"
check_cli() {
  local expected=$1 status=0
  shift
  (cd "$tmp/cli" && "$wine" "$OLDPWD/$product/cli/skarvel-convert.exe" "$@") >"$tmp/cli.txt" 2>&1 ||
    status=$?
  local said
  said=$(tr -d '\r' <"$tmp/cli.txt")
  [[ $status -eq 1 && "$said" == "$expected" ]] ||
    fail "skarvel-convert.exe $* gave status $status and said: $said"
}
check_cli 'nothere.txt: no such file' nothere.txt
check_cli 'nul.pln: not a regular file' nul.pln  # a device, which reads as empty
check_cli 'notes.doc: not a flight plan (.pln, .lnmpln, .fms, .fpl, .txt, .xml), skipped' notes.doc
check_cli 'b\X.pln: X.rte was already written from a\X.pln in this batch' -f -o . 'a\X.pln' 'b\X.pln'
# A UTF-16 text (NULs do not end it) beyond 256 MB: refused once that much is read.
printf '\xFF\xFE' >"$tmp/cli/huge.pln"
truncate -s 3G "$tmp/cli/huge.pln"
check_cli 'huge.pln: the plan is larger than 256 MB, more than any flight plan' huge.pln
rm "$tmp/cli/huge.pln"
echo "40-windows: the converter's mistakes on Windows exit 1 and say so"

# --- the 64-bit converter in a 64-bit prefix -------------------------------------------------
if [[ "$arch" != win64 ]]; then
  wine_session_stop
  mkdir "$tmp/win64"
  wine_session_start "$tmp/win64" || fail "no Wine session (win64)"
  compare_converter build-win64
  compare_xml build-win64
  compare_planners build-win64
  note_32bit "Windows executables (converter, files, version information): ran under 32-bit Wine"
else
  wine32_check || note_32bit "Windows executables (converter, files, version information): NOT run as 32-bit, the 64-bit twins ran under 64-bit Wine instead: $wine32_reason"
fi
