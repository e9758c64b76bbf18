# skarvel_pugixml: the XML parser behind XML flight plans, pugixml 1.13, without XPath. Included
# once, by core/CMakeLists.txt: the parser is private to skarvel::core.
# Linux: Debian's libpugixml-dev. Windows builds: the same version's source, unpacked outside the
# repository by scripts/install-deps.sh (Debian's source package), built here as a static library;
# so too for the fuzzers, which then see into the parser as well.
if(WIN32 OR SKARVEL_BUILD_FUZZERS)
  set(SKARVEL_PUGIXML_SOURCE /usr/local/src/pugixml-1.13 CACHE PATH
      "pugixml 1.13 source folder for the Windows and fuzz builds (scripts/install-deps.sh unpacks it)")
  if(NOT EXISTS ${SKARVEL_PUGIXML_SOURCE}/src/pugixml.cpp)
    message(FATAL_ERROR "pugixml source not found in ${SKARVEL_PUGIXML_SOURCE}: run "
                        "scripts/install-deps.sh or set SKARVEL_PUGIXML_SOURCE")
  endif()
  add_library(skarvel_pugixml STATIC ${SKARVEL_PUGIXML_SOURCE}/src/pugixml.cpp)
  target_include_directories(skarvel_pugixml SYSTEM PUBLIC ${SKARVEL_PUGIXML_SOURCE}/src)
  # Without its std::string and iostream interfaces, which we do not use: iostreams would bring
  # the C++ library's locale machinery into every executable (about 700 KB).
  target_compile_definitions(skarvel_pugixml PUBLIC PUGIXML_NO_XPATH PUGIXML_NO_STL)
  target_compile_options(skarvel_pugixml PRIVATE -w)  # not our code: its warnings are not ours
else()
  find_package(pugixml 1.13 REQUIRED CONFIG)
  add_library(skarvel_pugixml INTERFACE)
  target_link_libraries(skarvel_pugixml INTERFACE pugixml::pugixml)
  target_compile_definitions(skarvel_pugixml INTERFACE PUGIXML_NO_XPATH)
endif()
