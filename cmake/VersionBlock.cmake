# The version block of a Windows executable's version resource (VS_VERSIONINFO), built here from
# the version numbers and names of SkarvelVersion.cmake, byte for byte as windres compiles
# app/version.rc. The Linux programs carry it in an ELF section, so the Linux build needs no
# Windows tools; the Windows CI stage checks that both builds carry the same bytes.
#
# skarvel_write_version_block(CPP): writes a C++ file that defines the block as data for the
# version operations (platform/posix/versionblock.h), in the section .skarvel_version of the
# executable it is linked into, where skarvel-versioninfo finds it in the file.

# Bytes are kept as lower-case hex text, two digits a byte.
function(_skarvel_hex16 out value)
  math(EXPR lo "${value} & 255" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR hi "(${value} >> 8) & 255" OUTPUT_FORMAT HEXADECIMAL)
  set(bytes "")
  foreach(byte ${lo} ${hi})
    string(SUBSTRING "${byte}" 2 -1 digits)
    string(LENGTH "${digits}" length)
    if(length EQUAL 1)
      set(digits "0${digits}")
    endif()
    string(APPEND bytes "${digits}")
  endforeach()
  set(${out} "${bytes}" PARENT_SCOPE)
endfunction()

function(_skarvel_hex32 out value)
  math(EXPR lo "${value} & 65535")
  math(EXPR hi "(${value} >> 16) & 65535")
  _skarvel_hex16(lo "${lo}")
  _skarvel_hex16(hi "${hi}")
  set(${out} "${lo}${hi}" PARENT_SCOPE)
endfunction()

# UTF-16LE of text and its terminating zero. The texts are ASCII: windres would convert anything
# else through a code page, and these bytes would no longer be its bytes.
function(_skarvel_utf16z out text)
  if(NOT text MATCHES "^[ -~]*$")
    message(FATAL_ERROR "version texts must be printable ASCII: \"${text}\"")
  endif()
  string(HEX "${text}" hex)
  string(REGEX REPLACE "(..)" "\\100" hex "${hex}")
  set(${out} "${hex}0000" PARENT_SCOPE)
endfunction()

function(_skarvel_pad4 var)
  string(LENGTH "${${var}}" length)
  math(EXPR rest "${length} / 2 % 4")
  if(NOT rest EQUAL 0)
    math(EXPR missing "4 - ${rest}")
    string(REPEAT "00" ${missing} padding)
    set(${var} "${${var}}${padding}" PARENT_SCOPE)
  endif()
endfunction()

# One node: wLength, wValueLength, wType (1 for text), the key, padding, the value; each child
# after padding to four bytes. The node's length ends with its last child, unpadded.
function(_skarvel_node out key type value valueLength)
  _skarvel_utf16z(body "${key}")
  set(body "000000000000${body}")
  _skarvel_pad4(body)
  string(APPEND body "${value}")
  foreach(child ${ARGN})
    _skarvel_pad4(body)
    string(APPEND body "${child}")
  endforeach()
  string(LENGTH "${body}" length)
  math(EXPR length "${length} / 2")
  _skarvel_hex16(lengthHex ${length})
  _skarvel_hex16(valueLengthHex ${valueLength})
  _skarvel_hex16(typeHex ${type})
  string(SUBSTRING "${body}" 12 -1 body)
  set(${out} "${lengthHex}${valueLengthHex}${typeHex}${body}" PARENT_SCOPE)
endfunction()

# A text value; its length counts characters, the terminating zero included.
function(_skarvel_string out key text)
  _skarvel_utf16z(value "${text}")
  string(LENGTH "${text}" length)
  math(EXPR length "${length} + 1")
  _skarvel_node(node "${key}" 1 "${value}" ${length})
  set(${out} "${node}" PARENT_SCOPE)
endfunction()

function(skarvel_write_version_block cpp)
  # The fixed part (VS_FIXEDFILEINFO), as app/version.rc gives it: the file version also as the
  # product version, flags mask 0x3F, no flags, FILEOS 4 (VOS__WINDOWS32), FILETYPE 1 (VFT_APP).
  math(EXPR versionMs "(${PROJECT_VERSION_MAJOR} << 16) | ${PROJECT_VERSION_MINOR}")
  math(EXPR versionLs "(${PROJECT_VERSION_PATCH} << 16) | ${PROJECT_VERSION_TWEAK}")
  set(fixed "")
  foreach(value 0xFEEF04BD 0x00010000 ${versionMs} ${versionLs} ${versionMs} ${versionLs}
                0x3F 0 4 1 0 0 0)
    _skarvel_hex32(hex ${value})
    string(APPEND fixed "${hex}")
  endforeach()

  # The StringFileInfo table, in app/version.rc's order.
  set(strings "")
  foreach(pair "CompanyName|${SKARVEL_COMPANY_NAME}" "FileDescription|"
               "FileVersion|${SKARVEL_FILE_VERSION}" "InternalName|${SKARVEL_INTERNAL_NAME}"
               "LegalCopyright|${SKARVEL_COPYRIGHT}" "LegalTrademarks|" "OriginalFilename|"
               "ProductName|${SKARVEL_PRODUCT_NAME}" "ProductVersion|${SKARVEL_PRODUCT_VERSION}"
               "Comments|${SKARVEL_COMMENTS}")
    string(FIND "${pair}" "|" bar)
    string(SUBSTRING "${pair}" 0 ${bar} key)
    math(EXPR bar "${bar} + 1")
    string(SUBSTRING "${pair}" ${bar} -1 text)
    _skarvel_string(node "${key}" "${text}")
    list(APPEND strings "${node}")
  endforeach()
  _skarvel_node(table "040904E4" 1 "" 0 ${strings})
  _skarvel_node(stringFileInfo "StringFileInfo" 1 "" 0 "${table}")
  # Translation: language 0x0409 (English, United States), code page 1252.
  _skarvel_hex16(language 0x0409)
  _skarvel_hex16(codePage 0x04E4)
  _skarvel_node(translation "Translation" 0 "${language}${codePage}" 4)
  _skarvel_node(varFileInfo "VarFileInfo" 1 "" 0 "${translation}")
  _skarvel_node(block "VS_VERSION_INFO" 0 "${fixed}" 52 "${stringFileInfo}" "${varFileInfo}")

  # Sixteen bytes a row.
  string(LENGTH "${block}" length)
  set(rows "")
  set(at 0)
  while(at LESS length)
    string(SUBSTRING "${block}" ${at} 32 row)
    string(REGEX REPLACE "(..)" "0x\\1, " row "${row}")
    string(STRIP "${row}" row)
    string(APPEND rows "\n    ${row}")
    math(EXPR at "${at} + 32")
  endwhile()
  file(CONFIGURE OUTPUT "${cpp}" CONTENT
"// Generated by cmake/VersionBlock.cmake from cmake/SkarvelVersion.cmake; do not edit.
// The same bytes the Windows executables carry as their RT_VERSION resource, read by the
// version operations as data and kept in a section of their own for tools that read the file.
#include <cstddef>

namespace skarvel::platform {
[[gnu::section(\".skarvel_version\"), gnu::used]] alignas(4) extern const unsigned char kVersionBlock[] = {${rows}
};
extern const std::size_t kVersionBlockSize = sizeof kVersionBlock;
}  // namespace skarvel::platform
")
endfunction()
