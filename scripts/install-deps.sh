#!/usr/bin/env bash
# Installs everything the builds and tests need on a fresh Debian 12 machine (as root, or through
# sudo). --linux-only leaves out the Windows cross-compilers and Wine: enough for the Linux
# programs and their tests (scripts/test-all.sh --linux-only).
set -euo pipefail
linux_only=false
for arg in "$@"; do
  case $arg in
    --linux-only) linux_only=true ;;
    *) echo "usage: install-deps.sh [--linux-only]" >&2; exit 2 ;;
  esac
done
if [[ $(id -u) -ne 0 ]]; then exec sudo bash "$0" "$@"; fi
export DEBIAN_FRONTEND=noninteractive
# The product is a 32-bit Windows program; Wine's 32-bit loader and the libraries of the
# 32-bit Linux build are i386 packages.
if ! $linux_only; then
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
fi

# The Linux build, its tests (xfs_io, of xfsprogs, cuts a test file system off as a power loss
# would), benchmarks and fuzzers, the Linux window's X tests, and the
# Linux package (dpkg-shlibdeps, in dpkg-dev, reads its dependencies from the binaries).
packages=(
  ca-certificates cmake ninja-build g++ clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev hyperfine python3
  qt6-base-dev libgl-dev libpugixml-dev libsqlite3-dev tcl dpkg-dev file
  xvfb xauth xdotool x11-utils imagemagick x11-apps xfsprogs
)
# The Windows builds (mingw-w64) and running them (Wine, 64-bit and 32-bit).
windows_packages=(
  g++-mingw-w64-i686 binutils-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
  wine64 wine32:i386 fonts-wine
)
# The product's 32-bit code as i686 Linux code under qemu-user (scripts/ci/35-linux-i686.sh):
# the multilib compilers and the i386 libraries the core, the batch and their tests link.
i686_packages=(
  gcc-multilib g++-multilib qemu-user libgtest-dev:i386 libpugixml-dev:i386 libsqlite3-dev:i386
)
# Debian's own checks of the package (scripts/ci/70-packages.sh): lintian, the AppStream and
# desktop-entry validators, man to show the manual pages.
package_checks=(lintian appstream desktop-file-utils man-db)
if ! $linux_only; then packages+=("${windows_packages[@]}" "${i686_packages[@]}" "${package_checks[@]}"); fi

apt-get update
apt-get install -y --no-install-recommends "${packages[@]}"

# Sources for the Windows and fuzz builds: pugixml and SQLite of the same versions as the native
# libpugixml-dev and libsqlite3-dev, from Debian's source packages, unpacked outside the
# repository (CMake builds them as static libraries). Source entries are derived from this
# machine's own apt sources into a private apt configuration, so the system's configuration stays
# as it is.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
private=()
# fetch_source PACKAGE VERSION DEST: Debian's source package PACKAGE=VERSION, unpacked into DEST.
fetch_source() {
  if [[ ${#private[@]} -eq 0 ]]; then
    mkdir -p "$work/sources.list.d" "$work/lists/partial"
    chmod 755 "$work"
    if [[ -f /etc/apt/sources.list ]]; then
      sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$work/sources.list"
    fi
    for f in /etc/apt/sources.list.d/*.list; do
      [[ -f $f ]] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >"$work/sources.list.d/${f##*/}"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
      [[ -f $f ]] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$work/sources.list.d/${f##*/}"
    done
    private=(-o "Dir::Etc::SourceList=$work/sources.list" -o "Dir::Etc::SourceParts=$work/sources.list.d"
             -o "Dir::State::Lists=$work/lists" -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=")
    # A source without source packages only warns; the download below says whether one had it.
    apt-get "${private[@]}" update || true
  fi
  local fetch=$work/fetch-$1
  mkdir -p "$fetch"
  chown _apt "$fetch" 2>/dev/null || true  # apt downloads as _apt
  (cd "$fetch" && apt-get "${private[@]}" source --download-only "$1=$2")
  dpkg-source -x "$fetch/$1"_*.dsc "$work/$1"
  mkdir -p "${3%/*}"
  rm -rf "$3"
  mv "$work/$1" "$3"
  echo "$1 $2 source in $3"
}

# The native package's version: the i386 one installed beside it for the 32-bit stage would
# otherwise print its version a second time.
arch=$(dpkg --print-architecture)
pugixml_version=$(dpkg-query -W -f='${Version}' "libpugixml-dev:$arch")
pugixml_dir=/usr/local/src/pugixml-${pugixml_version%%-*}
if [[ ! -f $pugixml_dir/src/pugixml.cpp ]]; then
  fetch_source pugixml "$pugixml_version" "$pugixml_dir"
fi

# SQLite's source package holds its whole tree, not the single-file amalgamation that is built
# from it: its own build makes that file (with tclsh, from the tcl package), once, here.
sqlite_version=$(dpkg-query -W -f='${Version}' "libsqlite3-dev:$arch")
sqlite_dir=/usr/local/src/sqlite3-${sqlite_version%%-*}
if [[ ! -f $sqlite_dir/amalgamation/sqlite3.c ]]; then
  fetch_source sqlite3 "$sqlite_version" "$sqlite_dir"
  mkdir "$sqlite_dir/amalgamation"
  (cd "$sqlite_dir/amalgamation" && ../configure >configure.log && make sqlite3.c >make.log)
  echo "SQLite amalgamation in $sqlite_dir/amalgamation"
fi
