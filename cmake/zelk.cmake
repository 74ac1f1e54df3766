# Shared build rules of the three configurations: native (ZELK_NATIVE), the winelib program
# (ZELK_WINE) and the Windows program (ZELK_WINDOWS, MinGW-w64: cmake/mingw-toolchain.cmake).
# ZELK_WIN32 is either Win32 build, the product.

add_compile_definitions(NOMINMAX)
include_directories(${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)

set(ZELK_WINDOWS OFF)
set(ZELK_LOCAL_ROOT "")
if(ZELK_NATIVE)
  set(ZELK_WINE OFF)
  set(ZELK_WIN32 OFF)
  add_compile_definitions(ZELK_NATIVE=1)
  if(ZELK_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    # The sanitizers' own advice is -O1, and line tables are all their reports need; both
    # make the sanitizer build markedly faster to compile than -O2 with full debug info.
    set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -gline-tables-only -DNDEBUG")
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -gline-tables-only -DNDEBUG")
  endif()
  set(ZELK_IS_CLANG OFF)
  if(CMAKE_CXX_COMPILER_ID MATCHES Clang)
    set(ZELK_IS_CLANG ON)
    # Coverage instrumentation for libFuzzer in every library, so fuzz targets that link
    # the libraries see the code they exercise.
    if(ZELK_SANITIZE)
      add_compile_options(-fsanitize=fuzzer-no-link)
    endif()
  endif()
elseif(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  # The Windows program (PE32+ x86-64), from the same sources with MinGW-w64, linked statically
  # with the libraries that scripts/windows-libs.sh cross-builds from Debian's sources, and
  # tested under Wine, which runs it as Windows would.
  set(ZELK_WINE OFF)
  set(ZELK_WINDOWS ON)
  set(ZELK_WIN32 ON)
  # No debug information: the package carries none, and the crash report names addresses.
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -DNDEBUG")
  # The libraries are static: their headers must not declare their functions as imported
  # from DLLs.
  add_compile_definitions(CAIRO_WIN32_STATIC_BUILD GLIB_STATIC_COMPILATION GOBJECT_STATIC_COMPILATION
                          GIO_STATIC_COMPILATION GMODULE_STATIC_COMPILATION XML_STATIC
                          # M_PI and the other constants of math.h, which glibc gives by default
                          _USE_MATH_DEFINES)
  # The C and C++ runtimes of the compiler go into the program: it needs no DLL of them.
  add_link_options(-static -static-libgcc -static-libstdc++)
  # zlib is Debian's MinGW build: its static library, not the DLL's import library.
  set(ZLIB_USE_STATIC_LIBS ON)
  # GoogleTest of the unit tests built for Windows is among the libraries.
  include_directories(SYSTEM ${ZELK_WINDOWS_LIBS}/include)
  link_directories(${ZELK_WINDOWS_LIBS}/lib)
  set(ZELK_WINEPREFIX "${CMAKE_BINARY_DIR}/../wineprefix" CACHE PATH "Wine prefix of the tests")
  set(ZELK_WINDOWS_MISSING_PKG librsvg-2.0)
  # A test program names a file of the build machine by the drive that Wine maps to the root of
  # the Unix file system (tests/host.h: its local paths).
  set(ZELK_LOCAL_ROOT "Z:")
else()
  set(ZELK_WINE ON)
  set(ZELK_WIN32 ON)
  set(CMAKE_EXECUTABLE_SUFFIX .exe)
  # Line tables only: enough for backtraces and debuggers' source lines, and half the size of
  # the objects and programs that every test program links.
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
  # gold links the programs in two thirds of the default linker's time.
  add_link_options(-fuse-ld=gold)
  # Before the link, winegcc has winebuild combine every object and library of the program
  # into one relocatable object (ld -r) only to read its undefined symbols (nm -u); that pass
  # took longer than the link itself. winegcc runs the "ld" it finds in a -B folder: there,
  # gold without the debug information, which the list of undefined symbols does not need.
  # (The link itself runs ld.gold, found as before.)
  find_program(ZELK_LD_GOLD ld.gold)
  if(ZELK_LD_GOLD)
    set(zelk_ld_dir ${CMAKE_BINARY_DIR}/winebuild-ld)
    file(WRITE ${zelk_ld_dir}/ld "#!/bin/sh\nexec ${ZELK_LD_GOLD} --strip-debug \"$@\"\n")
    file(CHMOD ${zelk_ld_dir}/ld PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
         WORLD_READ WORLD_EXECUTE)
    add_link_options(-B${zelk_ld_dir}/)
  endif()
  set(ZELK_WINEPREFIX "${CMAKE_BINARY_DIR}/../wineprefix" CACHE PATH "Wine prefix of the tests")
endif()
if(ZELK_WIN32)
  # The test server is a native program: the product's tests take it from the native build
  # beside this one (build/wine -> build/native, build/NAME-windows -> build/NAME-native).
  get_filename_component(zelk_build_name "${CMAKE_BINARY_DIR}" NAME)
  string(REGEX REPLACE "(wine|windows)$" "native" zelk_native_name "${zelk_build_name}")
  get_filename_component(zelk_build_parent "${CMAKE_BINARY_DIR}" DIRECTORY)
  set(ZELK_PEER "${zelk_build_parent}/${zelk_native_name}/tests/peer/zelk-peer" CACHE FILEPATH
      "The test server program (zelk-peer) of a native build")
endif()
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# Source paths that the programs keep (__FILE__ of assertions and test failures, the debug
# information) name a file from the source root, never a folder of the build machine: the
# Windows package names none, and an object that the compiler cache keeps serves a checkout in
# any other folder as it stands. The compiler sees a source by its absolute path (the cache
# runs it with the command line as given: cmake/zelk_ccache.cmake) or, where the cache
# rewrote the command line, by its path from the build folder: all three are mapped, the
# build folder's last (GCC takes the last map that matches). The cache does not hash the maps'
# folders: a checkout in another folder still finds its objects there.
file(RELATIVE_PATH zelk_source_from_build ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/= -ffile-prefix-map=${zelk_source_from_build}/=
                    -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)

# ---- rooms ---------------------------------------------------------------------------------
# The code lives in rooms: a folder whose *.cpp (not recursive) make one static library. A
# room includes and links only the rooms it names with USES and the rooms below those; the
# rooms are declared bottom to top (the top CMakeLists.txt adds their folders in that order),
# so a room can only name rooms declared before it and the library graph has no cycle.
#
#   zelk_room(<library> [USES <library>...] [PRODUCT_ONLY] [HEADERS <folder>...]
#             [LIBS <library>...] [PRODUCT_LIBS <library>...] [NATIVE_LIBS <library>...]
#             [PKG <pkg-config module>...] [PRODUCT_PKG <pkg-config module>...])
#
# Seams are told apart by name: X_win32.cpp builds in the product (both Win32 builds) only,
# X_posix.cpp (the real POSIX side of the same seam) and X_null.cpp (a stand-in that only lets
# pure code build natively) natively only; X_winelib.cpp and X_mingw.cpp are the two sides of
# a seam between the Win32 builds (what the winelib program on a Unix system and the Windows
# program do apart), each built in its own; X_main.cpp are programs and stay out of the
# library. A PRODUCT_ONLY room holds Win32 code and builds only in the Win32 builds; a room
# that names one natively simply goes without it (only its *_win32.cpp use it). HEADERS names
# further folders of headers that belong to the room (include/ucrypto for crypto). LIBS,
# PRODUCT_LIBS and NATIVE_LIBS are system libraries of both, the product or the native
# configuration; PKG and PRODUCT_PKG pkg-config modules.
#
# Every room, built in this configuration or not, goes into ${CMAKE_BINARY_DIR}/rooms.txt
# (folder, library, product|both, used libraries, header folders), which the layering
# check (cmake/check_layers.py, the test "layering") reads.
# A room's sources are compiled in batches under winelib, each one source that includes several
# (a unity build): like a test's, a room file's own code is small beside what Wine's and the
# standard headers instantiate and generate, which a batch does once for its files. The gui
# room's 63 sources took 189 s of the compiler's CPU one by one and about 60 s as eight batches
# of eight; all the rooms, 1,240 s one by one and 506 s in batches (without the compiler
# cache, on the same cores). Every file of a room keeps its file-local names its own (a name
# or a namespace of its own), and a helper that several files need lives once in a header, so
# that any files can share a batch. Natively a room compiles one source at a time (the pure code,
# without Wine's headers, gains little and the sanitizers' builds are the ones debugged).
# The batches are written by zelk_unity_sources (below).
option(ZELK_PRODUCT_UNITY "Compile the winelib product rooms in batches (unity builds)" ON)
set(ZELK_PRODUCT_UNITY_BATCH 8 CACHE STRING "Room sources in one batch of a unity build")
set(ZELK_ROOM_WIN32_PCH <winsock2.h> <windows.h> <algorithm> <cstdint> <cstring> <functional> <map>
    <memory> <string> <vector>)
# zelk_unity_sources(<var> <name> <size> <sources>...): the sources of the target <name>
# compiled in batches (a unity build), for a winelib build. Every batch is a source the build
# writes (<binary folder>/unity/<name>_<group>.cpp) that includes its files by their paths from
# the source root, which is on every target's include path: a batch reads the same in every
# checkout, so that the compiler cache (which hashes paths under the checkout relative to the
# compiler's folder) serves a clone in another folder what an earlier build compiled. (CMake's
# own unity builds include the files by their absolute paths.) Files go into batches of <size>
# in their order; a file with the source property ZELK_UNITY_GROUP goes into the batch of that
# name, one with ZELK_UNITY_ALONE (and any generator expression) compiles as it is. __FILE__
# of a batched file is its path from the source root after the include path's folder, which
# the build maps away (-ffile-prefix-map, above).
function(zelk_unity_sources var name size)
  set(result)
  set(groups)
  set(count 0)
  foreach(src ${ARGN})
    if(src MATCHES "^\\$<")
      list(APPEND result ${src})
      continue()
    endif()
    get_filename_component(full ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${full})
    get_source_file_property(alone ${full} ZELK_UNITY_ALONE)
    if(alone OR rel MATCHES "^\\.\\./")
      list(APPEND result ${src})
      continue()
    endif()
    get_source_file_property(group ${full} ZELK_UNITY_GROUP)
    if(NOT group)
      math(EXPR group "${count} / ${size}")
      math(EXPR count "${count} + 1")
    endif()
    if(NOT group IN_LIST groups)
      list(APPEND groups ${group})
      set(text_${group} "// Sources of ${name} compiled as one (a unity build); written by the build.\n")
    endif()
    string(APPEND text_${group} "#include \"${rel}\"\n")
  endforeach()
  foreach(group ${groups})
    set(batch ${CMAKE_CURRENT_BINARY_DIR}/unity/${name}_${group}.cpp)
    file(CONFIGURE OUTPUT ${batch} CONTENT "${text_${group}}" @ONLY)
    list(APPEND result ${batch})
  endforeach()
  set(${var} ${result} PARENT_SCOPE)
endfunction()

set_property(GLOBAL PROPERTY ZELK_ROOM_LINES "")
set_property(GLOBAL PROPERTY ZELK_ROOM_LIBRARIES "")
set_property(GLOBAL PROPERTY ZELK_PRODUCT_ROOMS "")

function(zelk_room lib)
  cmake_parse_arguments(R "PRODUCT_ONLY" ""
                        "USES;HEADERS;LIBS;PRODUCT_LIBS;NATIVE_LIBS;PKG;PRODUCT_PKG" ${ARGN})
  if(R_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zelk_room(${lib}): unknown arguments ${R_UNPARSED_ARGUMENTS}")
  endif()
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  get_property(declared GLOBAL PROPERTY ZELK_ROOM_LIBRARIES)
  get_property(product_rooms GLOBAL PROPERTY ZELK_PRODUCT_ROOMS)
  if(lib IN_LIST declared)
    message(FATAL_ERROR "zelk_room(${lib}) in ${folder}: the library is declared already")
  endif()
  # Only rooms declared before (below) this one can be used: no cycle can form.
  set(links)
  foreach(used ${R_USES})
    if(NOT used IN_LIST declared)
      message(FATAL_ERROR "zelk_room(${lib}) in ${folder}: ${used} is no room declared below it")
    endif()
    if(ZELK_NATIVE AND used IN_LIST product_rooms)
      continue()
    endif()
    list(APPEND links ${used})
  endforeach()
  set(kind both)
  if(R_PRODUCT_ONLY)
    set(kind product)
    set_property(GLOBAL APPEND PROPERTY ZELK_PRODUCT_ROOMS ${lib})
  endif()
  set_property(GLOBAL APPEND PROPERTY ZELK_ROOM_LIBRARIES ${lib})
  string(REPLACE ";" " " uses_text "${R_USES}")
  string(REPLACE ";" " " headers_text "${R_HEADERS}")
  set_property(GLOBAL APPEND PROPERTY ZELK_ROOM_LINES "${folder}\t${lib}\t${kind}\t${uses_text}\t${headers_text}")
  if(R_PRODUCT_ONLY AND ZELK_NATIVE)
    return()
  endif()

  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_main\\.cpp$")
  if(ZELK_NATIVE)
    list(FILTER sources EXCLUDE REGEX "_(win32|winelib|mingw)\\.cpp$")
  elseif(ZELK_WINE)
    list(FILTER sources EXCLUDE REGEX "_(posix|null|mingw)\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_(posix|null|winelib)\\.cpp$")
  endif()
  set(unity OFF)
  if(ZELK_PRODUCT_UNITY AND ZELK_WIN32)
    set(unity ON)
    if(NOT R_PRODUCT_ONLY)
      # A room of pure code has no precompiled windows.h: its Win32 seams (X_win32.cpp) include
      # Wine's headers themselves, winsock2.h before the C library's, and Wine's macros (small,
      # near, far...) must not reach the pure files of a batch. The seams compile alone.
      foreach(src ${sources})
        if(src MATCHES "_(win32|winelib|mingw)\\.cpp$")
          set_source_files_properties(${src} PROPERTIES ZELK_UNITY_ALONE ON)
        endif()
      endforeach()
    endif()
    zelk_unity_sources(sources ${lib} ${ZELK_PRODUCT_UNITY_BATCH} ${sources})
  endif()
  add_library(${lib} STATIC ${sources})
  target_link_libraries(${lib} PUBLIC ${links} ${R_LIBS})
  if(unity)
    # One batch holds several files' anonymous namespaces: a class of one file that holds a
    # type of another file's namespace is harmless there (see the test batches below).
    target_compile_options(${lib} PRIVATE -Wno-subobject-linkage)
  endif()
  if(R_PRODUCT_ONLY)
    # A room of Win32 code: Wine's windows.h (winsock2.h first) and the standard headers,
    # precompiled once by the first such room and used by every other (their compile options
    # are the same; g++ would warn and read the headers anew were they not). A room's own
    # took 6 to 10 s of CPU.
    get_property(owner GLOBAL PROPERTY ZELK_ROOM_PCH_OWNER)
    if(owner)
      target_precompile_headers(${lib} REUSE_FROM ${owner})
    else()
      target_precompile_headers(${lib} PRIVATE ${ZELK_ROOM_WIN32_PCH})
      set_property(GLOBAL PROPERTY ZELK_ROOM_PCH_OWNER ${lib})
    endif()
  endif()
  if(ZELK_NATIVE)
    target_link_libraries(${lib} PUBLIC ${R_NATIVE_LIBS})
  else()
    target_link_libraries(${lib} PUBLIC ${R_PRODUCT_LIBS})
  endif()
  set(modules ${R_PKG})
  if(ZELK_WIN32)
    list(APPEND modules ${R_PRODUCT_PKG})
  endif()
  if(ZELK_WINDOWS)
    # The Windows program has no librsvg (its sources are not served): it goes without.
    list(REMOVE_ITEM modules ${ZELK_WINDOWS_MISSING_PKG})
  endif()
  if(modules)
    find_package(PkgConfig REQUIRED)
    string(MAKE_C_IDENTIFIER "ZELK_PKG_${lib}" prefix)
    pkg_check_modules(${prefix} REQUIRED ${modules})
    if(ZELK_WINDOWS)
      # Static libraries: their own dependencies too (pkg-config --static), after the room.
      target_include_directories(${lib} PUBLIC ${${prefix}_STATIC_INCLUDE_DIRS})
      target_compile_options(${lib} PUBLIC ${${prefix}_STATIC_CFLAGS_OTHER})
      target_link_libraries(${lib} PUBLIC ${${prefix}_STATIC_LDFLAGS})
    else()
      target_include_directories(${lib} PUBLIC ${${prefix}_INCLUDE_DIRS})
      target_link_libraries(${lib} PUBLIC ${${prefix}_LIBRARIES})
    endif()
  endif()
endfunction()

# zelk_write_rooms(): writes the room table and adds the layering check to the native test
# run (after every room is declared).
function(zelk_write_rooms)
  get_property(lines GLOBAL PROPERTY ZELK_ROOM_LINES)
  string(REPLACE ";" "\n" text "${lines}")
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/rooms.txt
       CONTENT "# folder\tlibrary\tproduct|both\tuses\theader folders\n${text}\n")
  if(ZELK_NATIVE)
    find_program(ZELK_PYTHON3 python3 REQUIRED)
    add_test(NAME native.layering
             COMMAND ${ZELK_PYTHON3} ${CMAKE_SOURCE_DIR}/cmake/check_layers.py ${CMAKE_BINARY_DIR}/rooms.txt
                     ${CMAKE_SOURCE_DIR})
  endif()
endfunction()

# GoogleTest's headers take their Windows branch when _WIN32 is defined; test sources of the
# winelib build keep _WIN64 (Wine sizes WPARAM and pointers by it) but drop the rest.
set(ZELK_TEST_UNDEFS -U_WIN32 -UWIN32 -U__WIN32 -U__WIN32__)

# Compile options of test sources. They need no optimisation: the libraries they test keep
# theirs. Natively, under the sanitizers, -O1 more than doubled the test sources' compile time
# (21 sources: 97 s of CPU against 43 s) for about a quarter more run time of the tests' own
# code. The tests carry no coverage instrumentation (only the libraries that fuzz targets link
# do).
if(ZELK_NATIVE)
  set(ZELK_TEST_OPTIONS -O0)
  if(ZELK_SANITIZE AND ZELK_IS_CLANG)
    list(APPEND ZELK_TEST_OPTIONS -fno-sanitize=fuzzer-no-link)
  endif()
else()
  # A unity batch puts several files' anonymous namespaces in one source: g++ then warns of
  # every class of one file that holds a type of another file's namespace, which is harmless
  # (the batch is one translation unit, never linked against itself).
  set(ZELK_TEST_OPTIONS -O0 -Wno-subobject-linkage)
  # The Windows program's tests are Windows programs: GoogleTest's Windows branch is theirs.
  if(ZELK_WINE)
    list(APPEND ZELK_TEST_OPTIONS ${ZELK_TEST_UNDEFS})
  endif()
endif()

# A test program's sources are compiled in batches, each one source that includes several
# (a unity build): a window test's own code is small beside what its headers instantiate and
# generate (templates, inline functions), which a batch does once for all its files. Four
# window tests compiled as one took a quarter of the compiler's time of the four apart. Each
# test file keeps its helpers in a namespace of its own (or static), so that files can share a
# batch; the tests still tell their own files (__FILE__) and run per file (ENTRIES). Only the
# winelib build batches its tests: natively, without optimisation, a test source's own code is
# most of its compile time.
option(ZELK_TEST_UNITY "Compile the winelib test programs in batches (unity builds)" ON)
set(ZELK_TEST_UNITY_BATCH 8 CACHE STRING "Test sources in one batch of a unity build")
# Test sources that compile alone: they define helpers under names that other test files of
# their program use too (tests/unity-alone.txt, one path a line).
file(STRINGS ${CMAKE_SOURCE_DIR}/tests/unity-alone.txt ZELK_TEST_ALONE REGEX "^[^#]")

# zelk_test_objects(<object library> SOURCES ...): sources compiled once for the many test
# programs that link them.
function(zelk_test_objects name)
  cmake_parse_arguments(O "" "" "SOURCES" ${ARGN})
  add_library(${name} OBJECT ${O_SOURCES})
  target_compile_options(${name} PRIVATE ${ZELK_TEST_OPTIONS})
  target_compile_options(${name} PRIVATE -include tests/test_paths.h)
endfunction()
# The entry of every test program (runs the tests of one file: tests/test_main.cpp), the
# reader of the test run's environment (tests/test_paths.h), the host as the test programs reach
# it (tests/host.h: its POSIX side natively and under winelib, whose C runtime is glibc; its
# MinGW side in the Windows program), the process-wide environment of the mirror, session and
# client tests (every object type registered), and the starter of the test server.
zelk_test_objects(zelk_test_main SOURCES ${CMAKE_SOURCE_DIR}/tests/test_main.cpp)
zelk_test_objects(zelk_test_env SOURCES ${CMAKE_SOURCE_DIR}/tests/test_env.cpp)
if(ZELK_WINDOWS)
  zelk_test_objects(zelk_test_host SOURCES ${CMAKE_SOURCE_DIR}/tests/host_mingw.cpp)
  set(ZELK_TEST_HOST_LIBS ws2_32)
else()
  zelk_test_objects(zelk_test_host SOURCES ${CMAKE_SOURCE_DIR}/tests/host_posix.cpp)
  set(ZELK_TEST_HOST_LIBS)
endif()
zelk_test_objects(zelk_client_test_env SOURCES ${CMAKE_SOURCE_DIR}/tests/client/client_test_env.cpp)
zelk_test_objects(zelk_test_peer_process SOURCES ${CMAKE_SOURCE_DIR}/tests/net/peer_process.cpp)

# The test server program (a native one): this build's target natively, a native build's
# (ZELK_PEER) in the product configuration.
if(ZELK_NATIVE)
  set(ZELK_PEER_PROGRAM "$<TARGET_FILE:zelk-peer>")
else()
  set(ZELK_PEER_PROGRAM "${ZELK_PEER}")
endif()

# Headers precompiled for the test programs: what nearly every test source includes.
# WIN32_PCH (a program of Win32 tests) adds Wine's windows.h, winsock2.h first: a test that
# reaches Winsock (the test loops' sockets) must see winsock2.h before the C library's headers.
# Pure tests go without: windows.h defines words such as small, near and far as macros.
set(ZELK_TEST_PCH [["tests/test_paths.h"]] <gtest/gtest.h> <algorithm> <cstdint> <cstring> <functional>
    <map> <memory> <set> <sstream> <string> <vector>)
set(ZELK_TEST_WIN32_PCH <winsock2.h> <windows.h>)

# zelk_test(<program> SOURCES ... [LIBS ...] [WIN32_ONLY] [NATIVE_ONLY] [GMOCK] [NO_MAIN]
#           [PEER] [WIN32_PCH] [ENTRIES <prefix>] [ENV ...])
#
# One test program. By default ctest runs it as one entry named after it. With ENTRIES, every
# *_test.cpp among SOURCES is an entry of its own, named <prefix><stem>_tests
# (device_window_test.cpp -> <prefix>device_window_tests), that runs only the tests of that
# file (tests/test_main.cpp): one link for many files, while ctest still runs, times, retries
# and reports each file apart. Every entry gets the test run's environment
# (tests/test_paths.h): ZELK_SOURCE_DIR, ZELK_BINARY_DIR, ZELK_TEST_PROGRAM, ZELK_PEER and
# ZELK_SEEDS, and ENV. PEER links the starter of the test server (tests/net/peer_process.h).
function(zelk_test name)
  cmake_parse_arguments(T "WIN32_ONLY;NATIVE_ONLY;GMOCK;NO_MAIN;PEER;WIN32_PCH" "ENTRIES" "SOURCES;LIBS;ENV" ${ARGN})
  if(T_WIN32_ONLY AND ZELK_NATIVE)
    return()
  endif()
  if(T_NATIVE_ONLY AND NOT ZELK_NATIVE)
    return()
  endif()
  set(sources ${T_SOURCES} $<TARGET_OBJECTS:zelk_test_env> $<TARGET_OBJECTS:zelk_test_host>)
  set(libs ${T_LIBS} ${ZELK_TEST_HOST_LIBS})
  if(T_GMOCK)
    list(APPEND libs gmock)
  endif()
  if(NOT T_NO_MAIN)
    list(APPEND sources $<TARGET_OBJECTS:zelk_test_main>)
  endif()
  if(T_PEER)
    list(APPEND sources $<TARGET_OBJECTS:zelk_test_peer_process>)
  endif()
  if(ZELK_TEST_UNITY AND ZELK_WIN32)
    foreach(src ${T_SOURCES})
      if(src MATCHES "^\\$<")
        continue()
      endif()
      get_filename_component(full ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${full})
      if(rel IN_LIST ZELK_TEST_ALONE)
        set_source_files_properties(${src} PROPERTIES ZELK_UNITY_ALONE ON)
      endif()
    endforeach()
    zelk_unity_sources(sources ${name} ${ZELK_TEST_UNITY_BATCH} ${sources})
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${libs} gtest pthread)
  target_compile_options(${name} PRIVATE ${ZELK_TEST_OPTIONS})
  set(pch ${ZELK_TEST_PCH})
  if(T_WIN32_PCH AND ZELK_WIN32)
    set(pch ${ZELK_TEST_WIN32_PCH} ${ZELK_TEST_PCH})
  endif()
  # Under wine every test program of a kind uses the headers the first one precompiled (the
  # compile options are the same; g++ would warn and read the headers anew were they not).
  # Natively each program precompiles its own: clang refuses a header of other macros.
  set(kind plain)
  if(T_WIN32_PCH)
    set(kind win32)
  endif()
  get_property(owner GLOBAL PROPERTY ZELK_TEST_PCH_${kind})
  if(ZELK_WIN32 AND owner)
    target_precompile_headers(${name} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${name} PRIVATE ${pch})
    set_property(GLOBAL PROPERTY ZELK_TEST_PCH_${kind} ${name})
  endif()
  if(ZELK_NATIVE AND ZELK_IS_CLANG)
    # A precompiled header without its build time, so that a compiler cache can serve it.
    target_compile_options(${name} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
  if(T_PEER AND ZELK_NATIVE)
    add_dependencies(${name} zelk-peer)
  endif()

  # The entries: one per file with ENTRIES, else the program as a whole.
  set(entries)
  set(files)
  if(T_ENTRIES)
    foreach(src ${T_SOURCES})
      get_filename_component(file ${src} NAME)
      if(NOT file MATCHES "_test\\.cpp$")
        continue()
      endif()
      string(REGEX REPLACE "_test\\.cpp$" "" stem ${file})
      list(APPEND entries "${T_ENTRIES}${stem}_tests=${file}")
      list(APPEND files ${file})
    endforeach()
  else()
    list(APPEND entries "${name}=")
  endif()
  string(REPLACE ";" "," files_text "${files}")
  # The folders as the test program's own runtime names them (a Windows program: by the drive
  # that Wine maps to the root of the Unix file system); the test server, a program of the host,
  # by its Unix path.
  set(env "ZELK_SOURCE_DIR=${ZELK_LOCAL_ROOT}${CMAKE_SOURCE_DIR}"
          "ZELK_BINARY_DIR=${ZELK_LOCAL_ROOT}${CMAKE_CURRENT_BINARY_DIR}" "ZELK_TEST_PROGRAM=${name}"
          "ZELK_PEER=${ZELK_PEER_PROGRAM}" "ZELK_SEEDS=${ZELK_LOCAL_ROOT}${CMAKE_SOURCE_DIR}/tests/peer/seeds"
          ${T_ENV})
  if(files)
    list(APPEND env "ZELK_TEST_FILES=${files_text}")
  endif()
  if(ZELK_WIN32)
    list(APPEND env "WINEPREFIX=${ZELK_WINEPREFIX}" "WINEDEBUG=-all" "WINEDLLOVERRIDES=mscoree=d\\;mshtml=d")
  endif()
  foreach(entry ${entries})
    string(REGEX REPLACE "=.*$" "" base ${entry})
    string(REGEX REPLACE "^[^=]*=" "" file ${entry})
    set(args)
    if(file)
      set(args --zelk_file=${file})
    endif()
    get_property(shards GLOBAL PROPERTY ZELK_SHARDS_${base})
    set(parts "${base}")
    if(shards)
      set(parts)
      foreach(i RANGE 1 ${shards})
        list(APPEND parts "${base}.${i}")
      endforeach()
    endif()
    set(index 0)
    foreach(part ${parts})
      set(part_env ${env})
      if(shards)
        list(APPEND part_env "GTEST_TOTAL_SHARDS=${shards}" "GTEST_SHARD_INDEX=${index}")
        math(EXPR index "${index} + 1")
      endif()
      if(ZELK_WINE)
        set(test ${part})
        add_test(NAME ${test} COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-test.sh ${test} $<TARGET_FILE:${name}>.so ${args})
      elseif(ZELK_WINDOWS)
        set(test windows.${part})
        add_test(NAME ${test} COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-test.sh ${test} $<TARGET_FILE:${name}> ${args})
      else()
        set(test native.${part})
        add_test(NAME ${test} COMMAND ${name} ${args})
      endif()
      # The results, skips included, as XML for scripts/test_skips.py.
      set(results ${ZELK_LOCAL_ROOT}${CMAKE_BINARY_DIR}/test-results/${part}.xml)
      list(APPEND part_env "GTEST_OUTPUT=xml:${results}")
      set_tests_properties(${test} PROPERTIES ENVIRONMENT "${part_env}")
    endforeach()
  endforeach()
endfunction()

# zelk_test_entry_name(<entry> <var>): the ctest name of a test entry in this configuration
# (native entries carry the prefix "native.").
function(zelk_test_entry_name entry var)
  if(ZELK_NATIVE)
    set(${var} native.${entry} PARENT_SCOPE)
  elseif(ZELK_WINDOWS)
    set(${var} windows.${entry} PARENT_SCOPE)
  else()
    set(${var} ${entry} PARENT_SCOPE)
  endif()
endfunction()

# zelk_window_test(<entry>): the test drives a real X display (windows, focus, input, the
# clipboard): it runs on an X slot of its own (a private Xvfb and Wine prefix handed out by
# ctest as the resource "xslot", see scripts/with-display.sh), beside other window tests, and
# only such a test gets a second try (scripts/wine-test.sh).
function(zelk_window_test name)
  if(ZELK_NATIVE)
    return()
  endif()
  zelk_test_parts(${name} tests)
  foreach(test ${tests})
    set_tests_properties(${test} PROPERTIES RESOURCE_GROUPS xslot:1 TIMEOUT 600)
  endforeach()
endfunction()

# zelk_test_parts(<entry> <var>): the ctest names of an entry in this configuration (its
# shards, or the entry itself), those that exist.
function(zelk_test_parts entry var)
  zelk_test_entry_name(${entry} test)
  get_property(shards GLOBAL PROPERTY ZELK_SHARDS_${entry})
  set(names ${test})
  if(shards)
    set(names)
    foreach(i RANGE 1 ${shards})
      list(APPEND names ${test}.${i})
    endforeach()
  endif()
  set(found)
  foreach(n ${names})
    if(TEST ${n})
      list(APPEND found ${n})
    endif()
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# zelk_use_peer(<program>): a program that is no zelk_test (a benchmark) starts the test
# server through tests/net/peer_process.h; the test server program is named by the
# environment variable ZELK_PEER (${ZELK_PEER_PROGRAM} in this configuration).
function(zelk_use_peer name)
  if(NOT TARGET ${name})
    return()
  endif()
  target_sources(${name} PRIVATE $<TARGET_OBJECTS:zelk_test_peer_process> $<TARGET_OBJECTS:zelk_test_host>)
  target_link_libraries(${name} PRIVATE ${ZELK_TEST_HOST_LIBS})
  if(ZELK_NATIVE)
    add_dependencies(${name} zelk-peer)
  endif()
endfunction()

# zelk_test_shards(<entry> <count>): a long entry runs as <count> entries <entry>.1 ...
# (GoogleTest's sharding: each runs every count-th test of its file), so that ctest spreads it
# over its jobs instead of waiting on it alone. Name the shards before the entry is made.
function(zelk_test_shards entry count)
  set_property(GLOBAL PROPERTY ZELK_SHARDS_${entry} ${count})
endfunction()

# zelk_bench(<name> SOURCES ... [LIBS ...]): native Google Benchmark program. The test run
# only checks that it runs (one short repetition); `make bench` prints the figures.
function(zelk_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ZELK_NATIVE)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark benchmark_main pthread)
  add_test(NAME native.${name}.smoke COMMAND ${name} --benchmark_min_time=0.001)
  # A benchmark that reports an error (SkipWithError) fails its smoke run.
  set_tests_properties(native.${name}.smoke PROPERTIES LABELS bench FAIL_REGULAR_EXPRESSION "ERROR OCCURRED"
    ENVIRONMENT "ZELK_PEER=${ZELK_PEER_PROGRAM};ZELK_SEEDS=${CMAKE_SOURCE_DIR}/tests/peer/seeds")
endfunction()

# zelk_fuzz(<name> SOURCES ... [LIBS ...] [CORPUS dir] [RUNS n]): libFuzzer target (native
# clang only); the test run replays the corpus and then fuzzes for a fixed number of runs.
function(zelk_fuzz name)
  cmake_parse_arguments(F "" "CORPUS;RUNS" "SOURCES;LIBS" ${ARGN})
  if(NOT ZELK_NATIVE OR NOT ZELK_IS_CLANG)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  if(NOT F_RUNS)
    set(F_RUNS 20000)
  endif()
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}.corpus)
  file(MAKE_DIRECTORY ${work})
  set(dirs ${work})
  if(F_CORPUS)
    list(APPEND dirs ${F_CORPUS})
  endif()
  add_test(NAME native.${name}.fuzz COMMAND ${name} -runs=${F_RUNS} -seed=1 ${dirs})
  set_tests_properties(native.${name}.fuzz PROPERTIES LABELS fuzz)
endfunction()
