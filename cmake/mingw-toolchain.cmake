# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the posix threads variant: the
# win32 one has no C++11 threads). Libraries and pkg-config modules come from one prefix, the
# cache variable or environment variable ZELK_WINDOWS_LIBS (scripts/windows-libs.sh prints it),
# and from the MinGW system folder; nothing of the Linux system is searched.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT ZELK_WINDOWS_LIBS AND DEFINED ENV{ZELK_WINDOWS_LIBS})
  set(ZELK_WINDOWS_LIBS "$ENV{ZELK_WINDOWS_LIBS}")
endif()
set(ZELK_WINDOWS_LIBS "${ZELK_WINDOWS_LIBS}" CACHE PATH "Prefix of the Windows libraries")
# try_compile projects read this file again: hand them the prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZELK_WINDOWS_LIBS)

set(CMAKE_FIND_ROOT_PATH ${ZELK_WINDOWS_LIBS} /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the prefix's modules only (their paths are relative to the .pc files).
if(ZELK_WINDOWS_LIBS)
  set(ENV{PKG_CONFIG_LIBDIR} "${ZELK_WINDOWS_LIBS}/lib/pkgconfig")
  unset(ENV{PKG_CONFIG_PATH})
  unset(ENV{PKG_CONFIG_SYSROOT_DIR})
endif()
