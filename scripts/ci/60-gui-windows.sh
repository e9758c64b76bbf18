#!/usr/bin/env bash
# The 32-bit Windows window in a 32-bit Wine prefix in a headless X server: caption, client
# size, the folder box and setting.ini, drops through OLE, route strings dropped as text and
# pasted, the overwrite question, the folder browser, a read-only folder. Where the kernel runs
# no 32-bit programs, the 64-bit window stands in.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/wine-session.sh
# Where 32-bit programs cannot run, the 64-bit window stands in, and one line says why.
arch=$(product_arch 60-gui-windows)
build=build-$arch

fail() { echo "60-gui-windows: $*" >&2; exit 1; }
source scripts/lib/product.sh
if [[ $arch == win32 ]]; then
  cmake -S . -B build-win32 "${product_win32_options[@]}" >/dev/null
else
  cmake -S . -B build-win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DSKARVEL_WERROR=ON >/dev/null
fi
cmake --build "$build" -j2 --target skarvel window_probe

tmp=$(mktemp -d)
cleanup() {
  chattr -i "$tmp/readonly" 2>/dev/null || true
  wine_session_stop
  rm -rf "$tmp"
}
trap cleanup EXIT

wine_session_start "$tmp" 1024x768x24 "$arch" || fail "no Wine session ($arch)"
echo "60-gui-windows: $build/app/skarvel.exe in a $arch prefix"

app="$tmp/app" out="$tmp/out" plans="$tmp/plans"
mkdir "$app" "$out" "$plans"
cp "$build/app/skarvel.exe" "$build/tests/win32/window_probe.exe" "$app/"
cp samples/EDDM-LOWW.pln "$plans/"
printf 'not a plan\r\n' >"$plans/notes.doc"
expected=tests/data/EDDM-LOWW.rte
# The caption carries the file version the build was configured with.
version=$(sed -n 's/^#define SKARVEL_FILE_VERSION "\(.*\)"$/\1/p' "$build/generated/skarvel_version.h")
[[ -n $version ]] || fail "no file version in $build/generated/skarvel_version.h"
caption="Skarvel v$version"
captionPattern="Skarvel v${version//./\\.}"

probe() { "$wine" "$app/window_probe.exe" "$@" | tr -d '\r'; }
# wait_for SECONDS CONDITION...: polls, since Wine can be slow to honour a key or show a box.
wait_for() {
  local limit=$(($1 * 10)); shift
  for ((i = 0; i < limit; i++)); do "$@" && return 0; sleep 0.1; done
  return 1
}
window() { xdotool search --name "^$1\$" 2>/dev/null | head -n1; }
shown() { [[ -n "$(window "$1")" ]]; }
gone() { [[ -z "$(window "$1")" ]]; }
# key NAME KEY: sends a key to the box of that caption once it is shown.
key() {
  wait_for 20 shown "$1" || fail "no \"$1\" box"
  xdotool key --window "$(window "$1")" "$2" 2>/dev/null
}
same_bytes() { cmp -s "$1" "$2"; }

skarvel=""
start() {
  (cd "$app" && exec "$wine" skarvel.exe) >/dev/null 2>&1 &
  skarvel=$!
  wait_for 30 shown "$captionPattern" || fail "the window did not appear"
}
stop() {
  xdotool key --window "$(window "$captionPattern")" alt+F4 2>/dev/null
  wait_for 20 gone "$captionPattern" || fail "alt+F4 did not close the window"
  wait "$skarvel" || fail "skarvel.exe ended with an error"
}
# drop PATH...: drags the files onto the window in the background; the batch's boxes are
# answered by the caller, then drop_done checks that the drag source saw a copy.
dropper=""
drop() {
  probe drop "$caption" "$@" >"$tmp/drop.txt" &
  dropper=$!
}
drop_done() {
  wait "$dropper" || fail "the drop failed: $(cat "$tmp/drop.txt")"
  [[ "$(cat "$tmp/drop.txt")" == "dropped 1" ]] || fail "the drop answered $(cat "$tmp/drop.txt"), not a copy"
}

# --- first start: caption, size, default folder; a typed folder is saved on close ----------
start
[[ "$(xdotool getwindowname "$(window "$captionPattern")")" == "$caption" ]] || fail "caption"
[[ "$(probe client "$caption")" == "426 116" ]] || fail "client area $(probe client "$caption"), not 426 116"
[[ "$(probe text "$caption")" == "$(winpath "$app/")" ]] || fail "default folder $(probe text "$caption")"
W=$(window "$captionPattern")
xdotool windowfocus "$W" 2>/dev/null || true
xdotool mousemove --window "$W" 100 66 click 1
xdotool key ctrl+a
xdotool type "$(winpath "$out/")"
wait_for 10 eval '[[ "$(probe text "$caption")" == "$(winpath "$out/")" ]]' ||
  fail "typed folder arrived as $(probe text "$caption")"
stop
printf '[main]\r\npath=%s\r\n' "$(winpath "$out/")" >"$tmp/setting.expected"
same_bytes "$app/setting.ini" "$tmp/setting.expected" || fail "setting.ini: $(od -c "$app/setting.ini")"
echo "60-gui-windows: caption, client 426x116, default folder, typed folder saved"

# --- second start: the folder comes back; drops ----------------------------------------------
start
[[ "$(probe text "$caption")" == "$(winpath "$out/")" ]] || fail "saved folder not read back"

drop "$(winpath "$plans/notes.doc")" "$(winpath "$plans/EDDM-LOWW.pln")"
key Information Return
drop_done
same_bytes "$out/EDDM-LOWW.rte" "$expected" || fail "the dropped plan gave a different route file"
[[ $(ls "$out") == "EDDM-LOWW.rte" ]] || fail "unexpected files in the output folder: $(ls "$out")"

printf 'old\r\n' >"$out/EDDM-LOWW.rte"
drop "$(winpath "$plans/EDDM-LOWW.pln")"
key Confirm Escape
key Information Return
drop_done
[[ "$(cat "$out/EDDM-LOWW.rte")" == $'old\r' ]] || fail "Escape on the question replaced the file"

drop "$(winpath "$plans/EDDM-LOWW.pln")"
key Confirm Return
key Information Return
drop_done
same_bytes "$out/EDDM-LOWW.rte" "$expected" || fail "Return on the question did not replace the file"
echo "60-gui-windows: drop converts, Escape keeps, Return replaces"

# An XML plan (UTF-16 with a byte-order mark) converts like any plan; an MSFS 2024 plan without
# coordinates, with no navigation data in the prefix, is named in the final message with where the
# window looked for Little Navmap's databases and how to name a source.
cp tests/data/xml/utf16.pln "$plans/XML.pln"
cp tests/data/xml/msfs2024-none.pln "$plans/NONE.pln"
drop "$(winpath "$plans/XML.pln")" "$(winpath "$plans/NONE.pln")"
wait_for 20 shown Information || fail "no final message after the XML drop"
message=$(probe box Information)
[[ $message == *"NONE.pln: point 1 EKRK (airport) has no coordinates and no navigation data was found"*"AppData\Roaming\ABarthel\little_navmap_db"*"NavData=PATH in [main] of "*"setting.ini"* ]] ||
  fail "the final message after the XML drop said: $message"
key Information Return
drop_done
same_bytes "$out/XML.rte" "$expected" || fail "the dropped XML plan gave a different route file"
echo "60-gui-windows: an XML plan converts; one without coordinates is named with its reason"

# A Little Navmap database of the real shape in %APPDATA%, found by the window without a
# setting: the dropped MSFS 2024 plan gives the route file the native converter gives from the
# same database named.
roaming=$(find "$WINEPREFIX/drive_c/users" -maxdepth 3 -type d -name Roaming | head -1)
[[ -n $roaming ]] || fail "no AppData\\Roaming in the prefix"
lnm="$roaming/ABarthel/little_navmap_db"
mkdir -p "$lnm"
python3 -c 'import sqlite3, sys; sqlite3.connect(sys.argv[1]).executescript(open(sys.argv[2]).read())' \
  "$lnm/little_navmap_msfs24.sqlite" tests/data/navdata/little_navmap.sql
cp tests/data/navplans/KDPA-KSTL.pln "$plans/NAV.pln"
drop "$(winpath "$plans/NAV.pln")"
wait_for 20 shown Information || fail "no final message after the drop with Little Navmap's database"
message=$(probe box Information)
[[ $message == "Finished!" ]] || fail "the drop with Little Navmap's database said: $message"
key Information Return
drop_done
mkdir "$tmp/nav-native"
cmake --build build -j2 --target skarvel-convert >/dev/null
build/cli/skarvel-convert -o "$tmp/nav-native" --navdata "$lnm/little_navmap_msfs24.sqlite" \
  "$plans/NAV.pln" || fail "the native converter failed with Little Navmap's database"
same_bytes "$out/NAV.rte" "$tmp/nav-native/NAV.rte" ||
  fail "the window's route file from Little Navmap's database differs from the native one"
[[ -z $(ls "$lnm" | grep -v '^little_navmap_msfs24.sqlite$') ]] ||
  fail "files were left beside the database: $(ls "$lnm")"
echo "60-gui-windows: Little Navmap's database in %APPDATA% places a dropped MSFS 2024 plan"

# --- route strings: dropped as text, as a browser drags a selection, and pasted with Ctrl+V ----
# outside the folder box, placed from the X-Plane data setting.ini names (read at every drop):
# the route file the native converter makes of the same text from the same data.
xplane="$PWD/tests/data/xplane/X-Plane 12"
printf '[main]\r\npath=%s\r\nNavData=%s\r\n' "$(winpath "$out/")" "$(winpath "$xplane")" \
  >"$app/setting.ini"
printf 'kdpa/02L DCT JOT\r\n\tOBK MEDAN KSTL\r\n' >"$tmp/route.txt"
mkdir "$tmp/route-native"
build/cli/skarvel-convert -o "$tmp/route-native" --navdata "$xplane" --route "$(cat "$tmp/route.txt")" ||
  fail "the native converter failed on the route string"
routed="$out/KDPAKSTL.rte" native="$tmp/route-native/KDPAKSTL.rte"
probe droptext "$caption" "$(winpath "$tmp/route.txt")" >"$tmp/drop.txt" &
dropper=$!
key Information Return
drop_done
same_bytes "$routed" "$native" || fail "the dropped route string gave a different route file, or none"

# Tab takes the focus from the folder box to the window, where Ctrl+V pastes the route.
W=$(window "$captionPattern")
probe clip "$(winpath "$tmp/route.txt")" || fail "cannot put the route string on the clipboard"
printf 'old\r\n' >"$routed"
xdotool windowfocus "$W" 2>/dev/null || true
xdotool mousemove --window "$W" 100 66 click 1
xdotool key Tab ctrl+v
key Confirm Return
key Information Return
same_bytes "$routed" "$native" || fail "the route pasted after Tab did not replace the route file"
# A click on the window's background takes the focus from the box too; Escape on the question
# keeps the file.
printf 'old\r\n' >"$routed"
xdotool mousemove --window "$W" 100 66 click 1
xdotool mousemove --window "$W" 420 110 click 1
xdotool key ctrl+v
key Confirm Escape
key Information Return
[[ "$(cat "$routed")" == $'old\r' ]] || fail "Escape on the question replaced the pasted route's file"
# In the folder box, Ctrl+V pastes into the box, and nothing is converted.
pasted='C:\pasted\'
printf '%s' "$pasted" >"$tmp/folder.txt"
probe clip "$(winpath "$tmp/folder.txt")" || fail "cannot put a folder on the clipboard"
xdotool mousemove --window "$W" 100 66 click 1
xdotool key ctrl+a ctrl+v
wait_for 10 eval '[[ "$(probe text "$caption")" == "$pasted" ]]' ||
  fail "Ctrl+V in the folder box gave $(probe text "$caption")"
! wait_for 2 shown Information || fail "Ctrl+V in the folder box converted something"
printf '%s' "$(winpath "$out/")" >"$tmp/folder.txt"
probe clip "$(winpath "$tmp/folder.txt")" || fail "cannot put a folder on the clipboard"
xdotool key ctrl+a ctrl+v
wait_for 10 eval '[[ "$(probe text "$caption")" == "$(winpath "$out/")" ]]' || fail "the folder box was not restored"
cp "$tmp/setting.expected" "$app/setting.ini"
rm "$routed"
echo "60-gui-windows: a route string dropped as text and pasted after Tab or a click converts; the box keeps its own paste"

# --- Yes to All and No to All while more than one plan is left -------------------------------
for name in A B C; do cp samples/EDDM-LOWW.pln "$plans/$name.pln"; done
olds() { for name in A B C; do printf 'old\r\n' >"$out/$name.rte"; done; }
olds
drop "$(winpath "$plans/A.pln")" "$(winpath "$plans/B.pln")" "$(winpath "$plans/C.pln")"
wait_for 20 shown Confirm || fail "no question"
[[ "$(probe buttons Confirm | tr '\n' ,)" == "&Yes,Yes to &All,&No,N&o to All," ]] ||
  fail "the question's buttons: $(probe buttons Confirm | tr '\n' ,)"
[[ "$(probe box Confirm)" == "Overwrite exisiting file \"$(winpath "$out/A.rte")\"" ]] ||
  fail "the question said: $(probe box Confirm)"
key Confirm Escape
wait_for 20 eval '[[ "$(probe box Confirm)" == *B.rte\" ]]' || fail "no question for B.rte"
probe click Confirm "Yes to &All"
key Information Return
drop_done
[[ "$(cat "$out/A.rte")" == $'old\r' ]] || fail "Escape replaced A.rte"
same_bytes "$out/B.rte" "$expected" && same_bytes "$out/C.rte" "$expected" ||
  fail "Yes to All did not replace B.rte and C.rte"
olds
drop "$(winpath "$plans/A.pln")" "$(winpath "$plans/B.pln")" "$(winpath "$plans/C.pln")"
wait_for 20 shown Confirm || fail "no question"
probe click Confirm "N&o to All"
key Information Return
drop_done
for name in A B C; do [[ "$(cat "$out/$name.rte")" == $'old\r' ]] || fail "No to All replaced $name.rte"; done
rm "$out"/[ABC].rte "$plans"/[ABC].pln
echo "60-gui-windows: Yes to All and No to All answer the rest of the drop, Escape stays No"

# --- a long list of failures: twenty lines, the rest counted, the box within the screen -------
mkdir "$plans/many"
failing=()
for i in $(seq 100 139); do
  name="$plans/many/$(for _ in {1..9}; do printf 'Long plan name %s ' "$i"; done).pln"
  printf 'waypoint.0=X\r\n' >"$name"
  failing+=("$(winpath "$name")")
done
drop "${failing[@]}"
wait_for 20 shown Information || fail "no \"Finished!\" box"
[[ "$(probe onscreen Information)" == 1 ]] || fail "the box leaves the screen: $(probe onscreen Information)"
message=$(probe box Information)
[[ "$message" == Finished!* && "$message" == *"... and 20 more" ]] || fail "the box said: $message"
key Information Return
drop_done
rm -r "$plans/many"
echo "60-gui-windows: 40 failures listed as 20 and a count, the box on the screen"

# --- the folder browser, cancelled ------------------------------------------------------------
W=$(window "$captionPattern")
xdotool mousemove --window "$W" 403 67 click 1
wait_for 20 shown "Browse for Folder" || fail "the folder browser did not open"
[[ "$(probe enabled "$caption")" == "0" ]] || fail "the window takes input under the browser"
key "Browse for Folder" Escape
wait_for 20 gone "Browse for Folder" || fail "Escape did not close the folder browser"
[[ "$(probe text "$caption")" == "$(winpath "$out/")" ]] || fail "cancelling changed the folder box"
stop
same_bytes "$app/setting.ini" "$tmp/setting.expected" || fail "setting.ini changed"
echo "60-gui-windows: folder browser opened and cancelled, folder box unchanged"

# --- setting.ini with a UTF-8 byte-order mark; setting.ini that is a folder --------------------
printf '\xEF\xBB\xBF[main]\r\npath=%s\r\n' "$(winpath "$out/")" >"$app/setting.ini"
cp "$app/setting.ini" "$tmp/setting.marked"
start
[[ "$(probe text "$caption")" == "$(winpath "$out/")" ]] || fail "the folder behind a byte-order mark: $(probe text "$caption")"
stop
same_bytes "$app/setting.ini" "$tmp/setting.marked" || fail "setting.ini with a byte-order mark: $(od -c "$app/setting.ini")"
rm "$app/setting.ini"
mkdir "$app/setting.ini"
start
[[ "$(probe text "$caption")" == "$(winpath "$app/")" ]] || fail "a folder as setting.ini: $(probe text "$caption")"
xdotool key --window "$(window "Skarvel v1\.0\.1\.1")" alt+F4 2>/dev/null
wait_for 20 shown Skarvel || fail "no error box for a folder as setting.ini"
message=$(probe box Skarvel)
[[ "$message" == "Unable to write to $(winpath "$app/setting.ini")." ]] || fail "error box said: $message"
key Skarvel Return
wait "$skarvel" || fail "skarvel.exe ended with an error"
rmdir "$app/setting.ini"
# A settings file beyond 1 MB is neither read nor rewritten: it stays exactly as it is.
printf '[main]\r\npath=%s\r\n' "$(winpath "$out/")" >"$app/setting.ini"
truncate -s 1G "$app/setting.ini"
before=$(stat -c '%s %Y %i' "$app/setting.ini")
start
[[ "$(probe text "$caption")" == "$(winpath "$app/")" ]] || fail "a 1 GB setting.ini was read: $(probe text "$caption")"
xdotool key --window "$(window "$captionPattern")" alt+F4 2>/dev/null
wait_for 20 shown Skarvel || fail "no error box for a 1 GB setting.ini"
message=$(probe box Skarvel)
[[ "$message" == "Unable to write to $(winpath "$app/setting.ini")." ]] || fail "error box said: $message"
key Skarvel Return
wait "$skarvel" || fail "skarvel.exe ended with an error"
[[ "$(stat -c '%s %Y %i' "$app/setting.ini")" == "$before" ]] || fail "a 1 GB setting.ini was changed"
cp "$tmp/setting.expected" "$app/setting.ini"
echo "60-gui-windows: a byte-order mark in setting.ini is kept, a folder or a 1 GB file there counts as missing"

# --- a read-only executable folder: the program works and says so when it ends ----------------
ro="$tmp/readonly"
mkdir "$ro"
cp "$app/skarvel.exe" "$ro/"
if chattr +i "$ro" 2>/dev/null; then
  (cd "$ro" && exec "$wine" skarvel.exe) >/dev/null 2>&1 &
  skarvel=$!
  wait_for 30 shown "$captionPattern" || fail "the window did not appear from a read-only folder"
  xdotool key --window "$(window "$captionPattern")" alt+F4 2>/dev/null
  wait_for 20 shown Skarvel || fail "no error box for an unwritable setting.ini"
  message=$(probe box Skarvel)
  [[ "$message" == "Unable to write to $(winpath "$ro/setting.ini")." ]] || fail "error box said: $message"
  key Skarvel Return
  wait "$skarvel" || fail "skarvel.exe ended with an error"
  chattr -i "$ro"
  [[ ! -e "$ro/setting.ini" ]] || fail "setting.ini appeared in a read-only folder"
  echo "60-gui-windows: read-only folder gives \"$message\""
else
  echo "60-gui-windows: read-only folder not checked (chattr +i needs root on ext2/3/4)"
fi
if [[ $arch == win32 ]]; then
  note_32bit "Windows window (skarvel.exe): ran under 32-bit Wine"
else
  wine32_check || note_32bit "Windows window (skarvel.exe): NOT run as 32-bit, the 64-bit one ran under 64-bit Wine instead: $wine32_reason"
fi
