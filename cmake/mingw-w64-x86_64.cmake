# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (posix threads, for std::thread
# and friends in libstdc++). Libraries are looked for only in the mingw root and in the
# folders given as <Package>_DIR, never among the build machine's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZELQROTUM_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZELQROTUM_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZELQROTUM_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZELQROTUM_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZELQROTUM_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
