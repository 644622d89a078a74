# Cross build of the builder for 64-bit Windows (vorlune-build.exe) with
# Debian's mingw-w64 (x86_64). The builder packs with worker threads, so it
# takes the posix thread model's compilers: the win32 model's runtime has no
# std::thread. Only the builder and its tests are built here (the installer
# itself stays a 32-bit program, build/win).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOOLCHAIN_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOOLCHAIN_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TOOLCHAIN_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(VORLUNE_WINDOWS_BUILDER ON CACHE BOOL "build only the builder, for Windows" FORCE)
# Its tests run under Wine in a fresh 64-bit prefix each.
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEARCH=win64 ${CMAKE_CURRENT_LIST_DIR}/../tests/wine/wine-run)
