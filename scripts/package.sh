#!/usr/bin/env bash
# Builds the release packages into dist/, named from the project version:
#   skarvel-VERSION-win32.zip   the 32-bit Windows programs (size-optimised, stripped), README.txt
#                               and LICENSE.txt
#   skarvel_VERSION_amd64.deb   the Linux programs, desktop entry and icon; its dependencies are
#                               read from the binaries by dpkg-shlibdeps
# Each is made from the build folder and options that the CI stages test (build-win32 for the
# Windows stages, build for the native one), so what ships is what was tested, stripped.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/product.sh

cmake -S . -B build-win32 "${product_win32_options[@]}"
cmake --build build-win32 -j2
cmake -S . -B build "${product_linux_options[@]}"
cmake --build build -j2
rm -rf build-win32/packages build/packages dist
(cd build-win32 && cpack -G ZIP)
(cd build && cpack -G DEB)
mkdir dist
cp build-win32/packages/skarvel-*-win32.zip build/packages/skarvel_*.deb dist/
ls -l dist
