# Release packages with CPack, named from the project version: on Windows a zip of the two
# programs with README.txt and LICENSE.txt (skarvel-VERSION-win32.zip from the i686 build), on
# Linux a Debian package whose dependencies dpkg-shlibdeps reads from the binaries
# (skarvel_VERSION_amd64.deb). scripts/package.sh builds both.
set(CPACK_PACKAGE_NAME skarvel)
set(CPACK_PACKAGE_VENDOR "${SKARVEL_COMPANY_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${SKARVEL_COMMENTS}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_PACKAGE_FILE_NAME "skarvel-${PROJECT_VERSION}-win32")
  else()
    set(CPACK_PACKAGE_FILE_NAME "skarvel-${PROJECT_VERSION}-win64")
  endif()
  # Notepad on older Windows shows a text only with CR LF line ends.
  configure_file(packaging/README-windows.txt README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES "${PROJECT_BINARY_DIR}/README.txt" "${PROJECT_BINARY_DIR}/LICENSE.txt"
          DESTINATION ${SKARVEL_INSTALL_BINDIR})
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SKARVEL_COMPANY_NAME}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # The summary line comes from CPACK_PACKAGE_DESCRIPTION_SUMMARY; this is the text below it.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A small window that takes flight plans dropped on it (skarvel), and the same
conversion from the command line (skarvel-convert).")
  install(FILES LICENSE DESTINATION share/doc/skarvel RENAME copyright)
endif()
include(CPack)
