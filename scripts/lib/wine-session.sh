# Sourced by the Windows stages and the Windows screenshot: a headless X server and a fresh
# Wine prefix in a folder the caller owns (and removes), quiet and prompt-free.
#   wine_session_start FOLDER [SCREEN] [ARCH]  sets DISPLAY, WINEPREFIX and $wine; ARCH is win32
#                                              (a 32-bit prefix, for the product) or win64
#   wine_session_stop                          stops the wine server and the X server
#   winpath PATH                               the Windows form of a Linux path (Z:\...)
#   wine32_check                               fails, with $wine32_reason, where 32-bit
#                                              Windows programs cannot run
#   product_arch STAGE                         prints the prefix the product runs in, see below

wine=/usr/lib/wine/wine64
wine_xvfb=""

wine32_reason=""
wine32_check() {
  if [[ ! -x /usr/lib/wine/wine ]]; then
    wine32_reason="Wine's 32-bit loader /usr/lib/wine/wine is missing (Debian: wine32:i386, which scripts/install-deps.sh installs)"
    return 1
  fi
  # An i386 program handed to qemu-user by binfmt_misc starts, but 32-bit Wine under it takes
  # minutes a call: that is no kernel running 32-bit programs.
  local entry
  for entry in /proc/sys/fs/binfmt_misc/*; do
    [[ -f $entry && ${entry##*/} != register && ${entry##*/} != status ]] || continue
    if [[ $(head -1 "$entry" 2>/dev/null) == enabled ]] &&
       grep -q '^interpreter .*qemu-i386' "$entry" 2>/dev/null; then
      wine32_reason="i386 programs go to qemu-user here (binfmt_misc entry ${entry##*/}), far too slow for 32-bit Wine"
      return 1
    fi
  done
  # Wine's 32-bit loader is itself a 32-bit x86 program: when the kernel cannot start it
  # (built without IA32 emulation, or booted with it off), no 32-bit Windows program runs.
  local said
  if ! said=$(/usr/lib/wine/wine --version 2>&1); then
    wine32_reason="this machine's kernel cannot run 32-bit x86 programs (starting /usr/lib/wine/wine: ${said##*: })"
    return 1
  fi
}

# product_arch STAGE: "win32" where the 32-bit executables can run; elsewhere "win64", the
# 64-bit twins standing in, and one line that says so. The 32-bit code then runs as Linux code
# under qemu-i386 (scripts/ci/35-linux-i686.sh); only the Win32 calls run as 64-bit code.
product_arch() {
  if wine32_check; then
    echo win32
  else
    echo "$1: the 64-bit executables run in place of the 32-bit ones: $wine32_reason" >&2
    echo win64
  fi
}

wine_session_start() {
  local folder=$1 screen=${2:-1024x768x24} arch=${3:-win64}
  if [[ "$arch" == win32 ]]; then
    wine32_check || { echo "$wine32_reason" >&2; return 1; }
    wine=/usr/lib/wine/wine
  else
    wine=/usr/lib/wine/wine64
  fi
  export WINEARCH=$arch WINEPREFIX="$folder/prefix" WINEDEBUG=-all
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
  # The server of either kind of prefix (Debian's script picks the one installed).
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  kill "$wine_xvfb" 2>/dev/null || true
  wait "$wine_xvfb" 2>/dev/null || true
  wine_xvfb=""
}

winpath() { echo "Z:${1//\//\\}"; }
