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
xvfb=""
cleanup() {
  [[ -z "$xvfb" ]] || { /usr/lib/wine/wineserver64 -k 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT

export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=/usr/lib/wine/wine64
exec 3>"$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x600x24 >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
"$wine" wineboot -i >/dev/null 2>&1
# Wine's own fonts ("MS Sans Serif", Tahoma), which Debian's Wine does not find by itself.
cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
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
