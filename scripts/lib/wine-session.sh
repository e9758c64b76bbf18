# Sourced by the Windows stages and the Windows screenshot: a headless X server and a fresh
# wine64 prefix in a folder the caller owns (and removes), quiet and prompt-free.
#   wine_session_start FOLDER [SCREEN]   sets DISPLAY, WINEPREFIX and $wine
#   wine_session_stop                    stops the wine server and the X server
#   winpath PATH                         the Windows form of a Linux path (Z:\...)

wine=/usr/lib/wine/wine64
wine_xvfb=""

wine_session_start() {
  local folder=$1 screen=${2:-1024x768x24}
  export WINEPREFIX="$folder/prefix" WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # Xvfb picks a free display and writes its number once it serves.
  exec 3>"$folder/display"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 "$screen" >/dev/null 2>&1 &
  wine_xvfb=$!
  exec 3>&-
  for _ in $(seq 300); do [[ -s "$folder/display" ]] && break; sleep 0.1; done
  [[ -s "$folder/display" ]] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(cat "$folder/display")"
  "$wine" wineboot -i >/dev/null 2>&1
  # Debian's Wine does not find its own fonts, so "MS Sans Serif" would fall back to a wider
  # font; a Windows system has it, and so does the prefix once Wine's fonts are in its Fonts folder.
  cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
}

wine_session_stop() {
  [[ -n "$wine_xvfb" ]] || return 0
  /usr/lib/wine/wineserver64 -k 2>/dev/null || true
  kill "$wine_xvfb" 2>/dev/null || true
  wait "$wine_xvfb" 2>/dev/null || true
  wine_xvfb=""
}

winpath() { echo "Z:${1//\//\\}"; }
