# The 32-bit code generation of the Windows product, as Linux code: the core, the batch and
# skarvel-convert with their tests, built with the i686 Windows build's code-generation flags
# (Debian's gcc-multilib/g++-multilib, i386 libraries from Debian's i386 architecture) and run
# under qemu-i386, on machines whose kernel cannot run 32-bit programs as on those that can.
# The window is not built (there is no i386 Qt here). scripts/ci/35-linux-i686.sh uses it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# Libraries and CMake packages of the i386 architecture (/usr/lib/i386-linux-gnu), never the
# amd64 ones.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
# As cmake/mingw-i686.cmake: SSE2 arithmetic, so singles are computed as singles.
set(CMAKE_C_FLAGS_INIT "-m32 -msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-m32 -msse2 -mfpmath=sse")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
# ctest starts every test program through the emulator; i386 libraries are found from /.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386 -L /)
