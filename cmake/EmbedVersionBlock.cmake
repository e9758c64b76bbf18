# Takes the RT_VERSION entry out of a compiled .res file (windres -O res) and writes a C++ file
# that puts exactly those bytes into the ELF section .skarvel_version of the executable.
# Usage: cmake -DRES=version.res -DOUT=version_block.cpp -P EmbedVersionBlock.cmake
file(READ "${RES}" hex HEX)
string(LENGTH "${hex}" hexLength)

# Little-endian unsigned number of `bytes` bytes at byte offset `at`.
function(read_le out at bytes)
  math(EXPR start "(${at}) * 2")
  set(value 0)
  math(EXPR last "${bytes} - 1")
  foreach(i RANGE ${last} 0 -1)
    math(EXPR pos "${start} + ${i} * 2")
    string(SUBSTRING "${hex}" ${pos} 2 byte)
    math(EXPR value "${value} * 256 + 0x${byte}")
  endforeach()
  set(${out} ${value} PARENT_SCOPE)
endfunction()

# Each entry: data size, header size, type, name, ..., then the data at the header's end,
# the next entry four-byte aligned after it.
set(offset 0)
set(found "")
while(offset LESS hexLength)
  math(EXPR end "(${offset} + 8) * 2")
  if(end GREATER hexLength)
    break()
  endif()
  read_le(dataSize ${offset} 4)
  read_le(headerSize ${offset}+4 4)
  read_le(typeMark ${offset}+8 2)
  read_le(typeId ${offset}+10 2)
  if(typeMark EQUAL 65535 AND typeId EQUAL 16 AND dataSize GREATER 0)
    math(EXPR start "(${offset} + ${headerSize}) * 2")
    math(EXPR length "${dataSize} * 2")
    string(SUBSTRING "${hex}" ${start} ${length} found)
    break()
  endif()
  math(EXPR offset "(${offset} + ${headerSize} + ${dataSize} + 3) / 4 * 4")
endwhile()
if(found STREQUAL "")
  message(FATAL_ERROR "${RES} holds no version resource")
endif()

string(LENGTH "${found}" foundLength)
set(bytes "")
set(pos 0)
while(pos LESS foundLength)
  string(SUBSTRING "${found}" ${pos} 32 row)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " row "${row}")
  string(APPEND bytes "\n    ${row}")
  math(EXPR pos "${pos} + 32")
endwhile()
file(WRITE "${OUT}.tmp"
"// Generated from the version resource by cmake/EmbedVersionBlock.cmake; do not edit.
// The same bytes the Windows executables carry as their RT_VERSION resource.
namespace {
[[gnu::section(\".skarvel_version\"), gnu::used]] alignas(4) const unsigned char kVersionBlock[] = {${bytes}
};
}  // namespace
")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
