#!/usr/bin/env bash
# Screenshot of the Windows window under Wine in Xvfb, frame and caption included, into docs/.
# Usage: scripts/screenshot-windows.sh [path/to/skarvel.exe] [output.png]
set -euo pipefail
cd "$(dirname "$0")/.."
exe="${1:-build-win64/app/skarvel.exe}"
out="${2:-docs/skarvel-windows.png}"
[[ -f "$exe" ]] || { echo "$exe not found: build it with cmake/mingw-x86_64.cmake" >&2; exit 1; }
mkdir -p "$(dirname "$out")"
work=$(mktemp -d)
source scripts/lib/wine-session.sh
cleanup() {
  wine_session_stop
  rm -rf "$work"
}
trap cleanup EXIT

wine_session_start "$work" 1024x600x24
# With no window manager Wine draws the frame and caption itself when windows are undecorated.
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1

# A plausible output folder in the box rather than the build folder.
mkdir "$work/app"
cp "$exe" "$work/app/skarvel.exe"
printf '[main]\r\npath=C:\\Users\\pilot\\Documents\\Routes\\\r\n' >"$work/app/setting.ini"
(cd "$work/app" && exec "$wine" skarvel.exe) >/dev/null 2>&1 &
for _ in $(seq 100); do
  window=$(xdotool search --name '^Skarvel v' 2>/dev/null | head -1 || true)
  [[ -n "$window" ]] && break
  sleep 0.1
done
[[ -n "${window:-}" ]] || { echo "the window did not appear" >&2; exit 1; }
sleep 1.5
# A Wine window reads black through import -window: take the whole screen and crop.
eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
echo "$out: ${WIDTH}x${HEIGHT}, caption: $(xdotool getwindowname "$window")"
