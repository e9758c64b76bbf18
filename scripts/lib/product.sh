# Sourced by the stages that build the programs we ship and by scripts/package.sh: the one set
# of options for each build folder, so the packages hold the executables the tests ran.
#   build-win32  the 32-bit Windows product: size-optimised (-Os), warnings as errors
#   build        the Linux programs: -O2 with debug information (stripped when packaged)
product_win32_options=(-G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
  -DCMAKE_BUILD_TYPE=MinSizeRel -DSKARVEL_WERROR=ON)
product_linux_options=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARVEL_WERROR=ON)

# windows_only_imports FILE: fails naming the first DLL that FILE imports and Windows lacks.
windows_only_imports() {
  local dll
  while read -r dll; do
    case "${dll,,}" in
      kernel32.dll | user32.dll | gdi32.dll | shell32.dll | ole32.dll | comctl32.dll | \
        comdlg32.dll | advapi32.dll | version.dll | msvcrt.dll | shlwapi.dll | oleaut32.dll) ;;
      *) echo "$1 imports $dll, which is not part of Windows" >&2; return 1 ;;
    esac
  done < <(i686-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p')
}

# note_32bit TEXT: a line for the end of scripts/test-all.sh, which says how each 32-bit part of
# the product ran (qemu-i386, 32-bit Wine) or that it did not.
note_32bit() {
  if [[ -n ${SKARVEL_32BIT_NOTES:-} ]]; then echo "$*" >>"$SKARVEL_32BIT_NOTES"; fi
}
