#!/usr/bin/env bash
# A real drop on the Linux window: under Xvfb, a plan and a text file are dragged over X (XDND)
# from another program onto the folder box, as from a file manager, with the mouse moved by
# xdotool. The plan must be converted as a copy, the final message shown and the window must then
# close normally, saving the unchanged output folder.
set -euo pipefail
cd "$(dirname "$0")/../.."
skarvel=build/app/skarvel
drag_source=build/tests/drag_source
close_window=build/tests/close_window
for exe in "$skarvel" "$drag_source" "$close_window"; do
  [[ -x "$exe" ]] || { echo "not built: $exe (run scripts/ci/10-native.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb= app= source=
cleanup() {
  for pid in $source $app $xvfb; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "drop test: $*" >&2
  for log in app source; do
    [[ -s "$work/$log.log" ]] && { echo "--- $log output:" >&2; cat "$work/$log.log" >&2; }
  done
  exit 1
}
# poll SECONDS COMMAND...: runs COMMAND every tenth of a second until it succeeds or time is up.
poll() {
  local tries=$(($1 * 10))
  shift
  for ((i = 0; i < tries; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
has_window() { [[ -n "$(window_named "$1")" ]]; }
ended() { [[ -z "$(ps -o stat= -p "$1")" || "$(ps -o stat= -p "$1")" == Z* ]]; }

# Xvfb picks a free display and writes its number once it accepts clients.
exec {ready}<> <(:)
Xvfb -displayfd "$ready" -screen 0 1024x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
read -r -t 30 number <&"$ready" || fail "Xvfb did not start"
export DISPLAY=":$number" QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work"

out="$work/out/"
settings="$work/config/skarvel/setting.ini"
mkdir -p "$work/config/skarvel" "$out" "$work/files"
printf '[main]\npath=%s\n' "$out" >"$settings"
cp samples/EDDM-LOWW.pln "$work/files/"
printf 'not a plan\n' >"$work/files/notes.txt"

"$skarvel" >"$work/app.log" 2>&1 &
app=$!
poll 10 has_window '^Skarvel v' || fail "the window did not appear"
window=$(window_named '^Skarvel v')
# The folder was read at the start; a normal close writes the settings file again.
rm "$settings"

# The drag source in the top left corner, clear of the centred window.
"$drag_source" --at 0,0 "$work/files/notes.txt" "$work/files/EDDM-LOWW.pln" \
  >"$work/source.log" 2>&1 &
source=$!
poll 10 has_window '^Skarvel drag source$' || fail "the drag source did not appear"

# No window manager draws a frame here: the client area is the window. Its centre lies on the
# folder box, which must leave the drop to the window.
eval "$(xdotool getwindowgeometry --shell "$window")"
to_x=$((X + WIDTH / 2)) to_y=$((Y + HEIGHT / 2))
from_x=80 from_y=60
xdotool mousemove "$from_x" "$from_y"
sleep 0.2
xdotool mousedown 1
sleep 0.3
for step in $(seq 1 10); do
  xdotool mousemove $((from_x + (to_x - from_x) * step / 10)) $((from_y + (to_y - from_y) * step / 10))
  sleep 0.1
done
sleep 0.3
xdotool mouseup 1

poll 15 has_window '^Information$' || fail "no \"Finished!\" message after the drop"
box=$(window_named '^Information$')
cmp -s "$out/EDDM-LOWW.rte" tests/data/EDDM-LOWW.rte || fail "the route file differs or is missing"
[[ "$(ls -A "$out")" == "EDDM-LOWW.rte" ]] || fail "unexpected files in the output folder: $(ls -A "$out")"
# Typed as a user would, through the server into the focused box (a sent key release would find
# the box already gone).
xdotool windowfocus --sync "$box" key Return
poll 10 bash -c "! xdotool search --onlyvisible --name '^Information\$' >/dev/null 2>&1" ||
  fail "the message box did not close on Return"

# The drag ended as a copy, and the dropped files are where they were.
poll 5 grep -qx 'action: copy' "$work/source.log" || fail "the drop was not taken as a copy"
cmp -s "$work/files/EDDM-LOWW.pln" samples/EDDM-LOWW.pln || fail "the dropped plan is gone"
[[ -f "$work/files/notes.txt" ]] || fail "the dropped text file is gone"

"$close_window" "$window"
poll 10 ended "$app" || fail "the window did not close"
status=0
wait "$app" || status=$?
app=
[[ $status -eq 0 ]] || fail "skarvel ended with status $status"
printf '[main]\npath=%s\n' "$out" | cmp -s - "$settings" ||
  fail "the output folder was not saved unchanged: $(cat "$settings" 2>/dev/null)"
echo "drop test: EDDM-LOWW.pln dropped over X, converted as a copy, window closed"
