# A compiler cache, where installed (set-up installs ccache): a build of sources that an
# earlier build on this machine compiled already takes the objects from the cache, also in a
# checkout in another folder. The paths under the checkout and the build folder are hashed
# relative to the folder of the compiler's run (CCACHE_BASEDIR: their common folder), the
# compiling folder not at all (CCACHE_NOHASHDIR), and the precompiled headers of the tests are
# taken as they are (CCACHE_SLOPPINESS). The launcher (cmake/cache_compile.sh) gives each
# precompiled header of clang a checksum of its inputs that the cache hashes in its place
# (CCACHE_PCH_EXTSUM): the header's own bytes name the folder it was made in. A compile
# that the cache lacks runs once, and the cache takes the files it read from the compiler's
# dependency file (CCACHE_DEPEND), not from a run of the preprocessor beforehand: on 2 cores
# with an empty cache, that took the native build from 598 s to 543 s and the winelib one
# from 741 s to 688 s.
# ZELK_CCACHE=OFF builds without it.
option(ZELK_CCACHE "Use ccache when it is installed" ON)
find_program(ZELK_CCACHE_PROGRAM ccache)
if(ZELK_CCACHE AND ZELK_CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  # The deepest folder that holds both the sources and the build.
  set(zelk_base ${CMAKE_SOURCE_DIR})
  while(NOT zelk_base STREQUAL "/")
    string(FIND "${CMAKE_BINARY_DIR}/" "${zelk_base}/" at)
    if(at EQUAL 0)
      break()
    endif()
    get_filename_component(zelk_base ${zelk_base} DIRECTORY)
  endwhile()
  set(zelk_launcher /usr/bin/env CCACHE_BASEDIR=${zelk_base} CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_PCH_EXTSUM=1 CCACHE_DEPEND=1 /bin/sh ${CMAKE_CURRENT_LIST_DIR}/cache_compile.sh ${ZELK_CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${zelk_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${zelk_launcher})
  # clang's sources take their precompiled header by a plain -include of the header, which
  # finds <header>.pch beside it, instead of CMake's -Xclang forms: ccache makes the path of a
  # plain -include relative to CCACHE_BASEDIR, but hashes a path after -Xclang as it stands,
  # so that every source of a checkout in another folder would miss.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -include <PCH_HEADER>)
  endif()
endif()
