# The program's version numbers and names: the one place the Windows version resource and
# manifest, the Linux window's caption, skarvel-convert --version and the tests take them from.
# The file version is the project's VERSION in the top CMakeLists.txt.
set(SKARVEL_FILE_VERSION "${PROJECT_VERSION}")
set(SKARVEL_PRODUCT_VERSION "1.0.0.0")
set(SKARVEL_PRODUCT_NAME "Skarvel")
set(SKARVEL_COMPANY_NAME "Skarvel developers")
set(SKARVEL_INTERNAL_NAME "skarvel")
set(SKARVEL_COPYRIGHT "Copyright (C) 2026 Skarvel developers")
set(SKARVEL_COMMENTS "Converts flight plans (.pln) into route files (.rte) for airliner add-ons")
# Who packages the Linux build, as "Name <address>": the Debian package's Maintainer field and
# the signature of its changelog. Whoever packages it sets their own:
#   cmake -DSKARVEL_MAINTAINER="Jane Doe <jane@example.net>" ...
set(SKARVEL_MAINTAINER "Skarvel developers <skarvel@example.org>" CACHE STRING
    "Maintainer of the Linux package, as \"Name <address>\"")
# The AppStream component id of the Linux window (a reverse domain name).
set(SKARVEL_APP_ID "org.example.skarvel")

# skarvel::version: the generated header skarvel_version.h with all of the above.
configure_file(${CMAKE_CURRENT_LIST_DIR}/skarvel_version.h.in
               ${PROJECT_BINARY_DIR}/generated/skarvel_version.h @ONLY)
add_library(skarvel_version INTERFACE)
add_library(skarvel::version ALIAS skarvel_version)
target_include_directories(skarvel_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
