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
  # Wine's 32-bit loader is itself a 32-bit x86 program: when the kernel cannot start it
  # (built without IA32 emulation, or booted with it off), no 32-bit Windows program runs.
  local said
  if ! said=$(/usr/lib/wine/wine --version 2>&1); then
    wine32_reason="this machine's kernel cannot run 32-bit x86 programs (starting /usr/lib/wine/wine: ${said##*: }; the kernel needs CONFIG_IA32_EMULATION, and ia32_emulation=on where it is off at boot)"
    return 1
  fi
}

# product_arch STAGE: "win32" where the 32-bit executables can run. Elsewhere the stage fails
# with the reason, unless SKARVEL_ALLOW_WIN64_ONLY=1 lets the 64-bit twins stand in: then it
# prints "win64" and the warning stays on the screen.
product_arch() {
  if wine32_check; then
    echo win32
    return 0
  fi
  {
    echo "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"
    echo "!! $1: the 32-bit Windows executables cannot run here:"
    echo "!! $wine32_reason"
    if [[ "${SKARVEL_ALLOW_WIN64_ONLY:-}" == 1 ]]; then
      echo "!! SKARVEL_ALLOW_WIN64_ONLY=1: the 64-bit executables run in their place. The product"
      echo "!! (32-bit) is built and inspected, NOT RUN."
    else
      echo "!! Run this on a machine that can, or set SKARVEL_ALLOW_WIN64_ONLY=1 to run the 64-bit"
      echo "!! executables in their place."
    fi
    echo "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"
  } >&2
  [[ "${SKARVEL_ALLOW_WIN64_ONLY:-}" == 1 ]] || return 1
  echo win64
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
