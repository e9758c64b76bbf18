#!/usr/bin/env bash
# The release packages as users get them: scripts/package.sh builds both; the zip holds exactly
# the four files, its programs stripped and small and the ones the Windows stages ran; the .deb
# installs with apt, skarvel-convert then runs from the PATH, and removing it leaves no file.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/product.sh

fail() { echo "70-packages: $*" >&2; exit 1; }
as_root() { if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi; }
installed() { [[ "$(dpkg-query -W -f='${db:Status-Status}' skarvel 2>/dev/null)" == installed ]]; }
# The install below would replace and then remove a skarvel someone put on this machine.
! installed || fail "a skarvel package is installed here already; remove it (apt-get remove skarvel) first"

start=$SECONDS
bash scripts/package.sh
echo "70-packages: both packages built in $((SECONDS - start)) s"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
[[ -n $version ]] || fail "no project version in build/CMakeCache.txt"
zip=dist/skarvel-$version-win32.zip deb=dist/skarvel_${version}_amd64.deb
[[ -f $zip ]] || fail "$zip was not made"
[[ -f $deb ]] || fail "$deb was not made"
[[ $(ls dist | wc -l) -eq 2 ]] || fail "dist holds more than the two packages: $(ls dist)"

tmp=$(mktemp -d)
cleanup() {
  if installed; then as_root apt-get remove -y skarvel >/dev/null 2>&1 || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT

# same_but_stamp A B: two PE files alike but for the header's TimeDateStamp and CheckSum.
same_but_stamp() {
  python3 - "$1" "$2" <<'PY'
import struct, sys
def masked(path):
    data = bytearray(open(path, "rb").read())
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    for at in (pe + 8, pe + 24 + 64):  # COFF TimeDateStamp, optional header CheckSum
        data[at:at + 4] = bytes(4)
    return data
sys.exit(0 if masked(sys.argv[1]) == masked(sys.argv[2]) else 1)
PY
}

# --- the Windows zip ----------------------------------------------------------------------
top=skarvel-$version-win32
python3 -c 'import sys, zipfile; print("\n".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))' \
  "$zip" | grep -v '/$' >"$tmp/names.txt"
printf '%s\n' "$top/LICENSE.txt" "$top/README.txt" "$top/skarvel-convert.exe" "$top/skarvel.exe" \
  >"$tmp/expected.txt"
diff -u "$tmp/expected.txt" "$tmp/names.txt" || fail "$zip holds other files"
mkdir "$tmp/zip"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$tmp/zip"
for built in build-win32/app/skarvel.exe build-win32/cli/skarvel-convert.exe; do
  exe=${built##*/} file="$tmp/zip/$top/${built##*/}"
  i686-w64-mingw32-objdump -f "$file" | grep -q 'file format pei-i386' || fail "$exe is not 32-bit"
  windows_only_imports "$file" || fail "$exe needs a DLL that Windows lacks"
  ! i686-w64-mingw32-objdump -h "$file" | grep -q '\.debug' || fail "$exe carries debug sections"
  # The version resource (16-bit texts) gives this version, which the window's caption shows.
  strings -el "$file" | grep -x -A1 FileVersion | grep -qxF "$version" ||
    fail "$exe's version resource gives no FileVersion $version"
  # What ships is the tested executable, stripped: nothing else differs but the time stamp
  # that strip sets and the checksum over it.
  i686-w64-mingw32-strip -o "$tmp/stripped.exe" "$built"
  same_but_stamp "$tmp/stripped.exe" "$file" || fail "$exe differs from $built stripped"
  echo "70-packages: $exe $(stat -c %s "$file") bytes"
done
size=$(stat -c %s "$tmp/zip/$top/skarvel.exe")
# SQLite, for reading Little Navmap's databases, is the larger part of it.
((size <= 1100 * 1024)) || fail "skarvel.exe is $size bytes, more than 1.1 MB"
for text in README.txt LICENSE.txt; do
  [[ $(grep -c $'\r$' "$tmp/zip/$top/$text") -eq $(wc -l <"$tmp/zip/$top/$text") ]] ||
    fail "$text has lines without CR LF"
done
grep -q "^Skarvel $version for Windows" "$tmp/zip/$top/README.txt" || fail "README.txt names no version"
grep -q "pugixml" "$tmp/zip/$top/LICENSE.txt" && grep -q "SQLite" "$tmp/zip/$top/LICENSE.txt" ||
  fail "LICENSE.txt lacks the notices of pugixml and SQLite, which the programs contain"
echo "70-packages: $zip ($(stat -c %s "$zip") bytes) holds the four files, 32-bit, stripped"

# --- the Debian package ---------------------------------------------------------------------
[[ $(dpkg-deb -f "$deb" Package) == skarvel ]] || fail "the package is not named skarvel"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "package version $(dpkg-deb -f "$deb" Version)"
[[ $(dpkg-deb -f "$deb" Architecture) == amd64 ]] || fail "the package is not for amd64"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libqt6widgets6; do
  grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sort >"$tmp/files.txt"
app_id=$(sed -n 's/^set(SKARVEL_APP_ID "\(.*\)")$/\1/p' cmake/SkarvelVersion.cmake)
printf '%s\n' ./usr/bin/skarvel ./usr/bin/skarvel-convert ./usr/share/applications/skarvel.desktop \
  ./usr/share/doc/skarvel/changelog.gz ./usr/share/doc/skarvel/copyright \
  ./usr/share/icons/hicolor/scalable/apps/skarvel.svg ./usr/share/man/man1/skarvel-convert.1.gz \
  ./usr/share/man/man1/skarvel.1.gz "./usr/share/metainfo/$app_id.metainfo.xml" |
  sort >"$tmp/expected.txt"
diff -u "$tmp/expected.txt" "$tmp/files.txt" || fail "$deb holds other files"

# Debian's own checks: lintian without an error or a warning (it will not run as root), the
# AppStream metadata and the desktop entry valid, the changelog's newest entry this version.
mkdir "$tmp/deb"
cp "$deb" "$tmp/deb/"
chmod -R a+rX "$tmp"
if [[ $(id -u) -eq 0 ]]; then
  # Started in the package's folder: the checkout may lie in a folder only root may enter.
  said=$(cd "$tmp/deb" && runuser -u nobody -- lintian "${deb##*/}" 2>&1) ||
    fail "lintian failed: $said"
else
  said=$(lintian "$tmp/deb/${deb##*/}" 2>&1) || fail "lintian failed: $said"
fi
[[ -z $said ]] || fail "lintian on $deb: $said"
dpkg-deb -x "$deb" "$tmp/deb/root"
appstreamcli validate --no-net "$tmp/deb/root/usr/share/metainfo/$app_id.metainfo.xml" >"$tmp/said.txt" 2>&1 ||
  fail "appstreamcli validate: $(cat "$tmp/said.txt")"
said=$(desktop-file-validate "$tmp/deb/root/usr/share/applications/skarvel.desktop" 2>&1) &&
  [[ -z $said ]] || fail "desktop-file-validate: $said"
zcat "$tmp/deb/root/usr/share/doc/skarvel/changelog.gz" | head -1 | grep -qF "skarvel ($version) " ||
  fail "the changelog's newest entry is not $version: add it to NEWS.md"
# Each option that skarvel-convert --help lists has its entry in the manual page.
page() { LC_ALL=C MANWIDTH=100 man --warnings -l -P cat "$tmp/deb/root/usr/share/man/man1/$1.1.gz" 2>&1; }
page skarvel-convert >"$tmp/page.txt"
! grep -q '^<standard input>:\|^troff:' "$tmp/page.txt" || fail "skarvel-convert(1): $(grep troff "$tmp/page.txt")"
"$tmp/deb/root/usr/bin/skarvel-convert" --help | awk '/^  -/ { sub(/^  /, ""); split($0, a, /  +/); print a[1] }' |
  while read -r option; do
    grep -qE "^ {7}$(sed 's/[.[*^$]/\\&/g' <<<"$option")( |$)" "$tmp/page.txt" ||
      fail "skarvel-convert(1) lacks the option \"$option\" of --help"
  done
page skarvel >"$tmp/page.txt"
! grep -q '^<standard input>:\|^troff:' "$tmp/page.txt" || fail "skarvel(1): $(grep troff "$tmp/page.txt")"
echo "70-packages: lintian says nothing; AppStream metadata, desktop entry, changelog and manual pages pass"

as_root apt-get install -y -o DPkg::Lock::Timeout=300 "./$deb" >"$tmp/apt.txt" 2>&1 ||
  fail "apt-get install failed: $(cat "$tmp/apt.txt")"
installed || fail "$deb did not install"
[[ $(command -v skarvel-convert) == /usr/bin/skarvel-convert ]] || fail "skarvel-convert is not on the PATH"
[[ $(skarvel-convert --version) == "skarvel-convert $version" ]] || fail "--version: $(skarvel-convert --version)"
skarvel-convert - <samples/EDDM-LOWW.pln | cmp -s - tests/data/EDDM-LOWW.rte ||
  fail "the installed skarvel-convert converts the sample differently"
for name in skarvel-convert skarvel; do
  [[ $(man -w "$name") == /usr/share/man/man1/$name.1.gz ]] || fail "man $name finds $(man -w "$name" 2>&1)"
  LC_ALL=C MANWIDTH=100 man -P cat "$name" | grep -q "^ *$name - " || fail "man $name shows no page"
done
dpkg-query -L skarvel | sort >"$tmp/owned.txt"
echo "70-packages: $deb ($(stat -c %s "$deb") bytes) installed; Depends: $depends"

as_root apt-get remove -y -o DPkg::Lock::Timeout=300 skarvel >"$tmp/apt.txt" 2>&1 ||
  fail "apt-get remove failed: $(cat "$tmp/apt.txt")"
! installed || fail "skarvel is still installed"
while read -r path; do
  [[ -d $path || ! -e $path ]] || fail "$path is left after removing the package"
done <"$tmp/owned.txt"
for path in /usr/bin/skarvel /usr/bin/skarvel-convert /usr/share/applications/skarvel.desktop; do
  [[ ! -e $path ]] || fail "$path is left after removing the package"
done
echo "70-packages: removed; none of its $(grep -c . "$tmp/owned.txt") paths but shared folders is left"
