#!/usr/bin/env bash
# Screenshot of the Linux window under Xvfb: starts skarvel on the xcb platform and crops it into docs/.
# Usage: scripts/screenshot-linux.sh [path/to/skarvel] [output.png]
set -euo pipefail
cd "$(dirname "$0")/.."
exe="${1:-build/app/skarvel}"
out="${2:-docs/skarvel-linux.png}"
mkdir -p "$(dirname "$out")"
work=$(mktemp -d)
# Xvfb picks a free display and writes its number once it accepts clients.
exec {ready}<> <(:)
Xvfb -displayfd "$ready" -screen 0 1024x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
read -r -t 30 number <&"$ready" || { echo "Xvfb did not start" >&2; exit 1; }
display=":$number"
app=
cleanup() {
  [[ -n "$app" ]] && kill "$app" 2>/dev/null || true
  [[ -n "$wm" ]] && kill "$wm" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY="$display" QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work"
# A plausible output folder in the box rather than the build folder.
mkdir -p "$work/config/skarvel"
printf '[main]\npath=%s\n' "/home/pilot/Documents/Routes/" > "$work/config/skarvel/setting.ini"
# A window manager draws the title bar and frame a desktop would show (when one is installed).
wm=
if command -v openbox >/dev/null; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  sleep 1
fi
"$exe" &
app=$!
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^Skarvel v' 2>/dev/null | head -1 || true)
  [[ -n "$window" ]] && break
  sleep 0.1
done
[[ -n "${window:-}" ]] || { echo "the window did not appear" >&2; exit 1; }
sleep 1
# The frame, when a window manager drew one, is the client window's top-level ancestor.
frame=$window
if [[ -n "$wm" ]]; then
  frame=$(xwininfo -children -id "$window" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
  while parent=$(xwininfo -children -id "$frame" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p') &&
        [[ -n "$parent" && "$parent" != "$root" ]]; do
    frame=$parent
  done
fi
eval "$(xwininfo -id "$frame" | awk '/Absolute upper-left X/{print "X="$4} /Absolute upper-left Y/{print "Y="$4} /Width:/{print "WIDTH="$2} /Height:/{print "HEIGHT="$2}')"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
echo "$out: ${WIDTH}x${HEIGHT}, caption: $(xdotool getwindowname "$window")"
