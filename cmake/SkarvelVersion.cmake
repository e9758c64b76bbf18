# The program's version numbers and names: the one place the Windows version resource and
# manifest, the Linux version block, skarvel-convert --version and the tests take them from.
# The file version is the project's VERSION in the top CMakeLists.txt.
set(SKARVEL_FILE_VERSION "${PROJECT_VERSION}")
set(SKARVEL_PRODUCT_VERSION "1.0.0.0")
set(SKARVEL_PRODUCT_NAME "Skarvel")
set(SKARVEL_COMPANY_NAME "Skarvel developers")
set(SKARVEL_INTERNAL_NAME "skarvel")
set(SKARVEL_COPYRIGHT "Copyright (C) 2026 Skarvel developers")
set(SKARVEL_COMMENTS "Converts flight plans (.pln) into route files (.rte) for airliner add-ons")

# skarvel::version: the generated header skarvel_version.h with all of the above.
configure_file(${CMAKE_CURRENT_LIST_DIR}/skarvel_version.h.in
               ${PROJECT_BINARY_DIR}/generated/skarvel_version.h @ONLY)
add_library(skarvel_version INTERFACE)
add_library(skarvel::version ALIAS skarvel_version)
target_include_directories(skarvel_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
