# skarvel_sqlite: SQLite, for reading Little Navmap's navigation databases. Included once, by
# navdata/CMakeLists.txt: the library is private to skarvel::navdata.
# Linux: Debian's libsqlite3-dev. Windows builds: the same version's single-file amalgamation,
# made from Debian's source package outside the repository by scripts/install-deps.sh, built here
# as a static library, small and single-threaded, without what reading a database needs not; so
# too for the fuzzers, which then see into it as well.
if(WIN32 OR SKARVEL_BUILD_FUZZERS)
  enable_language(C)
  set(SKARVEL_SQLITE_SOURCE /usr/local/src/sqlite3-3.40.1/amalgamation CACHE PATH
      "SQLite 3.40.1 amalgamation for the Windows and fuzz builds (made by scripts/install-deps.sh)")
  if(NOT EXISTS ${SKARVEL_SQLITE_SOURCE}/sqlite3.c)
    message(FATAL_ERROR "SQLite amalgamation not found in ${SKARVEL_SQLITE_SOURCE}: run "
                        "scripts/install-deps.sh or set SKARVEL_SQLITE_SOURCE")
  endif()
  add_library(skarvel_sqlite STATIC ${SKARVEL_SQLITE_SOURCE}/sqlite3.c)
  target_include_directories(skarvel_sqlite SYSTEM PUBLIC ${SKARVEL_SQLITE_SOURCE})
  # One thread, no extensions, no features kept for old programs, no shared cache, no JSON, no
  # UTF-16 interface, no date functions, no integrity check, no incremental blobs, no test hooks;
  # double-quoted strings are errors, not names. Only options that the amalgamation honours as
  # made: those that take grammar away (ALTER, ATTACH, ANALYZE, VACUUM ...) would need it made
  # with them, and none that a database's schema may use (views, triggers, foreign keys, WAL).
  target_compile_definitions(skarvel_sqlite PRIVATE
    SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_OMIT_DEPRECATED
    SQLITE_OMIT_SHARED_CACHE SQLITE_DQS=0 SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_JSON
    SQLITE_OMIT_UTF16 SQLITE_OMIT_DECLTYPE SQLITE_OMIT_COMPLETE SQLITE_OMIT_GET_TABLE
    SQLITE_OMIT_TCL_VARIABLE SQLITE_OMIT_TRACE SQLITE_LIKE_DOESNT_MATCH_BLOBS SQLITE_USE_URI=0
    SQLITE_OMIT_DATETIME_FUNCS SQLITE_OMIT_LOCALTIME SQLITE_OMIT_INTEGRITY_CHECK
    SQLITE_OMIT_INCRBLOB SQLITE_OMIT_EXPLAIN SQLITE_OMIT_UPSERT SQLITE_OMIT_INTROSPECTION_PRAGMAS
    SQLITE_OMIT_AUTORESET SQLITE_UNTESTABLE)
  # Each function in a section of its own, so that the linker leaves out what nothing calls.
  target_compile_options(skarvel_sqlite PRIVATE -ffunction-sections -fdata-sections -w)
  # No unwind tables in the program for SQLite's C code (a sixth of skarvel.exe): no exception
  # passes through it, as its callbacks of ours (the authorizer, the progress handler) throw none.
  if(WIN32)
    target_compile_options(skarvel_sqlite PRIVATE -fno-asynchronous-unwind-tables -fno-unwind-tables)
  endif()
else()
  find_package(SQLite3 REQUIRED)
  add_library(skarvel_sqlite INTERFACE)
  target_link_libraries(skarvel_sqlite INTERFACE SQLite::SQLite3)
endif()
