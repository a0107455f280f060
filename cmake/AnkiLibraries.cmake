# The libraries dovorez-kxd reads Anki packages with (zip, SQLite, zstd), as
# the target dovorez_anki_libraries; DOVOREZ_ANKI_LIBRARIES says whether the
# build has them.
#  - Linux: the system's, through pkg-config.
#  - The mingw-w64 cross build: static libraries that scripts/build-mingw-deps
#    makes from Debian's source packages (once; kept in build/mingw-deps for
#    every later configure), so that dovorez-kxd.exe stays one file.
#  - MSVC: the packages' CMake files when they are installed (vcpkg's libzip,
#    unofficial-sqlite3 and zstd); without them the tool goes without.
add_library(dovorez_anki_libraries INTERFACE)
set(DOVOREZ_ANKI_LIBRARIES ON)
if(NOT WIN32)
  pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
  pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
  pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
  target_link_libraries(dovorez_anki_libraries INTERFACE PkgConfig::LIBZIP PkgConfig::SQLITE3
                                                         PkgConfig::ZSTD)
elseif(MINGW AND CMAKE_CROSSCOMPILING AND CMAKE_HOST_UNIX)
  set(DOVOREZ_MINGW_DEPS ${CMAKE_SOURCE_DIR}/build/mingw-deps CACHE PATH
      "Where scripts/build-mingw-deps keeps the Windows builds of libzip, SQLite and zstd")
  # One build of them at a time, however many configures run at once.
  file(MAKE_DIRECTORY ${DOVOREZ_MINGW_DEPS})
  file(LOCK ${DOVOREZ_MINGW_DEPS}.lock GUARD FILE TIMEOUT 3600)
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/build-mingw-deps ${DOVOREZ_MINGW_DEPS}
                  RESULT_VARIABLE built)
  file(LOCK ${DOVOREZ_MINGW_DEPS}.lock RELEASE)
  if(NOT built EQUAL 0)
    message(FATAL_ERROR "scripts/build-mingw-deps failed: dovorez-kxd.exe needs libzip, SQLite "
                        "and zstd built for Windows (see its messages above)")
  endif()
  find_library(DOVOREZ_MINGW_ZLIB NAMES libz.a REQUIRED)
  target_include_directories(dovorez_anki_libraries INTERFACE ${DOVOREZ_MINGW_DEPS}/include)
  target_link_libraries(dovorez_anki_libraries INTERFACE
    ${DOVOREZ_MINGW_DEPS}/lib/libzip.a ${DOVOREZ_MINGW_ZLIB}
    ${DOVOREZ_MINGW_DEPS}/lib/libsqlite3.a ${DOVOREZ_MINGW_DEPS}/lib/libzstd.a advapi32)
else()
  find_package(libzip CONFIG QUIET)
  find_package(unofficial-sqlite3 CONFIG QUIET)
  find_package(zstd CONFIG QUIET)
  if(libzip_FOUND AND unofficial-sqlite3_FOUND AND zstd_FOUND)
    target_link_libraries(dovorez_anki_libraries INTERFACE libzip::zip unofficial::sqlite3::sqlite3
                                                           zstd::libzstd_static)
  else()
    set(DOVOREZ_ANKI_LIBRARIES OFF)
  endif()
endif()
