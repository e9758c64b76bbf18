#!/usr/bin/env bash
# A real drop on the Linux window: under Xvfb, a plan and another file are dragged over X (XDND)
# from another program onto the folder box, as from a file manager, with the mouse moved by
# xdotool. The plan must be converted as a copy and the final message shown. Then a route string is
# dragged as text, as from a browser, and pasted with Ctrl+V after a click on the window's
# background; both must give the route file skarvel-convert --route gives from the same
# navigation data, the second after the overwrite question. The window must then close normally,
# saving the unchanged output folder.
set -euo pipefail
cd "$(dirname "$0")/../.."
skarvel=build/app/skarvel
convert=build/cli/skarvel-convert
drag_source=build/tests/drag_source
close_window=build/tests/close_window
for exe in "$skarvel" "$convert" "$drag_source" "$close_window"; do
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
# drag_from_source: presses the mouse on the drag source and moves it in steps onto the window's
# centre, which lies on the folder box (it must leave drops to the window), and lets go there.
drag_from_source() {
  local from_x=80 from_y=60 to_x=$((X + WIDTH / 2)) to_y=$((Y + HEIGHT / 2))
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
}
# answer CAPTION KEY: types KEY into the box of that caption, as a user would, through the server
# into the focused box (a sent key release would find the box already gone), and waits until the
# box has closed.
answer() {
  xdotool windowfocus --sync "$(window_named "^$1\$")" key "$2"
  poll 10 bash -c "! xdotool search --onlyvisible --name '^$1\$' >/dev/null 2>&1" ||
    fail "the \"$1\" box did not close on $2"
}
stop_source() {
  kill "$source" 2>/dev/null || true
  wait "$source" 2>/dev/null || true
  source=
}

# Xvfb picks a free display and writes its number once it accepts clients.
exec {ready}<> <(:)
Xvfb -displayfd "$ready" -screen 0 1024x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
read -r -t 30 number <&"$ready" || fail "Xvfb did not start"
export DISPLAY=":$number" QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work"

out="$work/out/"
settings="$work/config/skarvel/setting.ini"
nav="$work/navdata"
mkdir -p "$work/config/skarvel" "$out" "$work/files" "$nav" "$work/native"
printf '[main]\npath=%s\n' "$out" >"$settings"
cp samples/EDDM-LOWW.pln "$work/files/"
printf 'not a plan\n' >"$work/files/notes.doc"

# X-Plane navigation data for the route string: its two airports, the fixes of the airway it
# follows and the VOR it goes to directly.
cat >"$nav/apt.dat" <<'END'
A
1100 Version - data cycle 2410

1   364 0 0 EDDF Frankfurt Main
1302 datum_lat 50.033333333
1302 datum_lon 8.570555556
1302 region_code ED
1   600 0 0 LOWW Wien Schwechat
1302 datum_lat 48.110277778
1302 datum_lon 16.569722222
1302 region_code LO
99
END
cat >"$nav/earth_fix.dat" <<'END'
I
1100 Version - data cycle 2410

 49.738055556   9.398888889 TOBAK ENRT ED
 49.356944444  10.586388889 ROKIL ENRT ED
 48.936388889  11.798888889 SPESA ENRT ED
99
END
cat >"$nav/earth_nav.dat" <<'END'
I
1150 Version - data cycle 2410

3  47.973333333  12.895277778   1690 11375  130    2.000 SBG  ENRT LO SALZBURG VOR/DME
99
END
cat >"$nav/earth_awy.dat" <<'END'
I
1100 Version - data cycle 2410

TOBAK ED 11 ROKIL ED 11 N 2 180 460 UL607
ROKIL ED 11 SPESA ED 11 N 2 180 460 UL607
99
END
# As a briefing prints it, on two lines; the window's route file must be the one skarvel-convert
# makes of the same text from the same data, through the airway.
route=$'EDDF/25C N0460F340 TOBAK UL607 SPESA DCT SBG\nLOWW/16'
"$convert" -o "$work/native" --navdata "$nav" --route "$route" >/dev/null ||
  fail "skarvel-convert --route failed"
route_file=$(ls "$work/native")
grep -qa '^ROKIL' "$work/native/$route_file" || fail "the native route file does not follow the airway"

"$skarvel" >"$work/app.log" 2>&1 &
app=$!
poll 10 has_window '^Skarvel v' || fail "the window did not appear"
window=$(window_named '^Skarvel v')
# The folder was read at the start; a normal close writes it into the settings file again, which
# now names only the navigation data (read at every drop).
printf '[main]\nNavData=%s\n' "$nav" >"$settings"

# The drag source in the top left corner, clear of the centred window.
"$drag_source" --at 0,0 "$work/files/notes.doc" "$work/files/EDDM-LOWW.pln" \
  >"$work/source.log" 2>&1 &
source=$!
poll 10 has_window '^Skarvel drag source$' || fail "the drag source did not appear"

# No window manager draws a frame here: the client area is the window.
eval "$(xdotool getwindowgeometry --shell "$window")"
drag_from_source

poll 15 has_window '^Information$' || fail "no \"Finished!\" message after the drop"
cmp -s "$out/EDDM-LOWW.rte" tests/data/EDDM-LOWW.rte || fail "the route file differs or is missing"
[[ "$(ls -A "$out")" == "EDDM-LOWW.rte" ]] || fail "unexpected files in the output folder: $(ls -A "$out")"
answer Information Return

# The drag ended as a copy, and the dropped files are where they were.
poll 5 grep -qx 'action: copy' "$work/source.log" || fail "the drop was not taken as a copy"
cmp -s "$work/files/EDDM-LOWW.pln" samples/EDDM-LOWW.pln || fail "the dropped plan is gone"
[[ -f "$work/files/notes.doc" ]] || fail "the dropped other file is gone"
stop_source

# The route string dragged as text; the drag source then holds it on the clipboard too.
"$drag_source" --at 0,0 --text "$route" >"$work/source.log" 2>&1 &
source=$!
poll 10 has_window '^Skarvel drag source$' || fail "the text drag source did not appear"
drag_from_source
poll 15 has_window '^Information$' || fail "no \"Finished!\" message after the text drop"
cmp -s "$out/$route_file" "$work/native/$route_file" ||
  fail "the dropped route string gave a different route file, or none"
[[ "$(ls -A "$out" | sort)" == "$(printf '%s\n' EDDM-LOWW.rte "$route_file" | sort)" ]] ||
  fail "unexpected files in the output folder: $(ls -A "$out")"
answer Information Return
poll 5 grep -qx 'action: copy' "$work/source.log" || fail "the text drop was not taken as a copy"

# Ctrl+V after a click on the window's background (bottom right, clear of every control), which
# takes the focus from the folder box: the same route file, after the overwrite question.
printf 'old\r\n' >"$out/$route_file"
xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" $((WIDTH - 3)) $((HEIGHT - 3)) click 1
xdotool key ctrl+v
poll 15 has_window '^Confirm$' || fail "no overwrite question after Ctrl+V"
answer Confirm Return
poll 15 has_window '^Information$' || fail "no \"Finished!\" message after Ctrl+V"
answer Information Return
cmp -s "$out/$route_file" "$work/native/$route_file" || fail "the pasted route string did not replace the route file"
stop_source

"$close_window" "$window"
poll 10 ended "$app" || fail "the window did not close"
status=0
wait "$app" || status=$?
app=
[[ $status -eq 0 ]] || fail "skarvel ended with status $status"
printf '[main]\nNavData=%s\npath=%s\n' "$nav" "$out" | cmp -s - "$settings" ||
  fail "the output folder was not saved unchanged: $(cat "$settings" 2>/dev/null)"
echo "drop test: EDDM-LOWW.pln and a route string dropped over X as copies, the route string pasted, window closed"
