#!/usr/bin/env bash
# The 32-bit code of the product on every machine, whether or not its kernel runs 32-bit programs:
# the core, the batch and skarvel-convert with their tests, built as i686 Linux code with the
# i686 Windows build's code generation (cmake/linux-i686.cmake) and run under qemu-i386 (ctest
# starts each test through it), the number fast paths' checks among them. Then the 32-bit
# converter against the native one over every plan of the tests and generated ones, byte for
# byte, failures alike. Only the Win32 calls are left to the Windows stages.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/product.sh

fail() { echo "35-linux-i686: $*" >&2; exit 1; }
command -v qemu-i386 >/dev/null || fail "qemu-i386 is missing (Debian: qemu-user; scripts/install-deps.sh installs it)"
# The window is left out: there is no i386 Qt here, and the Windows stages test the 32-bit one.
options=(-G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/linux-i686.cmake -DCMAKE_BUILD_TYPE=MinSizeRel
  -DSKARVEL_WERROR=ON -DSKARVEL_BUILD_BENCHMARKS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON)
if command -v ccache >/dev/null; then
  options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
start=$SECONDS
cmake -S . -B build-i686 "${options[@]}" >/dev/null
configured=$SECONDS
cmake --build build-i686 -j2
built=$SECONDS
ctest --test-dir build-i686 --output-on-failure -j2 | tee build-i686/ctest.txt
tested=$SECONDS
total=$(sed -n 's/^[0-9]*% tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' build-i686/ctest.txt)
skipped=$(grep -c '(Skipped)$' build-i686/ctest.txt || true)
echo "35-linux-i686: configured in $((configured - start)) s, built in $((built - configured)) s, tests in $((tested - built)) s"

# --- the 32-bit converter against the native one -----------------------------------------------
file build-i686/cli/skarvel-convert | grep -q 'ELF 32-bit LSB .* Intel 80386' ||
  fail "build-i686/cli/skarvel-convert is not an i386 program"
cmake -S . -B build "${product_linux_options[@]}" >/dev/null
cmake --build build -j2 --target skarvel-convert
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/generated" "$tmp/xml"
python3 bench/make_plans.py --odd-minutes "$tmp/generated" 400
python3 bench/make_xml_plan.py 2000 >"$tmp/xml/long.pln"
# Every folder of plans on its own (two folders may hold plans of one name), given as a folder so
# that the converter takes the plans of every format it reads: the route files, what is said
# about each plan that gives none, and the exit status must all be alike.
folders=(samples "$tmp/generated" "$tmp/xml")
while read -r folder; do folders+=("$folder"); done < <(find tests/data -type f -printf '%h\n' | sort -u)
routes=0
for folder in "${folders[@]}"; do
  [[ $folder == /* ]] || folder="$PWD/$folder"
  for build in native i686; do
    mkdir -p "$tmp/$build/out"
    rm -rf "$tmp/$build/out"/*
  done
  status=0
  (cd "$tmp/native" && "$OLDPWD/build/cli/skarvel-convert" -f -o out "$folder") \
    >"$tmp/native.txt" 2>&1 || status=$?
  status32=0
  (cd "$tmp/i686" && qemu-i386 -L / "$OLDPWD/build-i686/cli/skarvel-convert" -f -o out "$folder") \
    >"$tmp/i686.txt" 2>&1 || status32=$?
  diff -r "$tmp/native/out" "$tmp/i686/out" || fail "route files of $folder differ between the builds"
  diff -u "$tmp/native.txt" "$tmp/i686.txt" || fail "the builds say different things about $folder"
  [[ $status32 -eq $status ]] || fail "$folder: exit status $status32 (32-bit), $status (native)"
  routes=$((routes + $(find "$tmp/native/out" -name '*.rte' | wc -l)))
done
((routes > 400)) || fail "only $routes route files were compared"
echo "35-linux-i686: $routes route files from ${#folders[@]} folders of plans byte-identical between the 32-bit and the native converter, failures alike"
note_32bit "i686 Linux code (core, batch, skarvel-convert): ran under qemu-i386, $total tests ($skipped skipped), $routes route files alike"
