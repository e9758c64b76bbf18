#!/usr/bin/env bash
# The Linux window outside the unit tests: installation layout, and a real start on X (Xvfb, xcb).
set -euo pipefail
prefix=$(mktemp -d)
shot=$(mktemp --suffix=.png)
trap 'rm -rf "$prefix" "$shot"' EXIT
cmake --install build --prefix "$prefix" >/dev/null
for file in bin/skarvel bin/skarvel-convert share/applications/skarvel.desktop \
            share/icons/hicolor/scalable/apps/skarvel.svg; do
  [[ -e "$prefix/$file" ]] || { echo "not installed: $file" >&2; exit 1; }
done
grep -qx 'Exec=skarvel' "$prefix/share/applications/skarvel.desktop"
bash scripts/screenshot-linux.sh "$prefix/bin/skarvel" "$shot"
