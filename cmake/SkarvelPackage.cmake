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
  # The Windows programs have pugixml and SQLite built in: their notices travel with them, taken
  # from the sources they were built from.
  file(READ LICENSE skarvel_license)
  file(READ "${SKARVEL_PUGIXML_SOURCE}/LICENSE.md" pugixml_license)
  file(READ "${SKARVEL_SQLITE_SOURCE}/../LICENSE.md" sqlite_license)
  file(WRITE "${PROJECT_BINARY_DIR}/LICENSE.all"
       "${skarvel_license}\n\nskarvel.exe and skarvel-convert.exe contain pugixml "
       "(https://pugixml.org), under this licence:\n\n${pugixml_license}\n\n"
       "They also contain SQLite, which is in the public domain:\n\n${sqlite_license}")
  configure_file("${PROJECT_BINARY_DIR}/LICENSE.all" LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES "${PROJECT_BINARY_DIR}/README.txt" "${PROJECT_BINARY_DIR}/LICENSE.txt"
          DESTINATION ${SKARVEL_INSTALL_BINDIR})
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SKARVEL_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # The summary line comes from CPACK_PACKAGE_DESCRIPTION_SUMMARY; this is the text below it.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A small window that takes flight plans dropped on it (skarvel), and the same
conversion from the command line (skarvel-convert).")
  install(FILES LICENSE DESTINATION share/doc/skarvel RENAME copyright)

  # What Debian expects beside the programs, installed by the package and by cmake --install
  # alike: the change list as a Debian changelog, the manual pages, and for the window its
  # AppStream metadata. Compressed as Debian does it (gzip -9n: no name, no time).
  include(${CMAKE_CURRENT_LIST_DIR}/News.cmake)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/NEWS.md)
  skarvel_read_news(${PROJECT_SOURCE_DIR}/NEWS.md)
  set(docs ${PROJECT_BINARY_DIR}/packaging)
  function(_skarvel_gzip file)
    execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip -9nf ${file} failed")
    endif()
  endfunction()
  skarvel_debian_changelog(${docs}/changelog "${SKARVEL_MAINTAINER}")
  _skarvel_gzip(${docs}/changelog)
  install(FILES ${docs}/changelog.gz DESTINATION share/doc/skarvel)
  set(pages skarvel-convert.1)
  if(SKARVEL_BUILD_WINDOW)
    list(APPEND pages skarvel.1)
    skarvel_appstream_releases(SKARVEL_APPSTREAM_RELEASES)
    configure_file(app/linux/skarvel.metainfo.xml.in ${docs}/${SKARVEL_APP_ID}.metainfo.xml @ONLY)
    install(FILES ${docs}/${SKARVEL_APP_ID}.metainfo.xml DESTINATION share/metainfo)
  endif()
  foreach(page ${pages})
    configure_file(packaging/man/${page} ${docs}/${page} @ONLY)
    _skarvel_gzip(${docs}/${page})
    install(FILES ${docs}/${page}.gz DESTINATION share/man/man1)
  endforeach()
endif()
include(CPack)
