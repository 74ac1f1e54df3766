# Shared build rules of both configurations.

add_compile_definitions(NOMINMAX)
include_directories(${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)

if(ZELK_NATIVE)
  set(ZELK_WINE OFF)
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
else()
  set(ZELK_WINE ON)
  set(CMAKE_EXECUTABLE_SUFFIX .exe)
  # Line tables only: enough for backtraces and debuggers' source lines, and half the size of
  # the objects and programs that every test program links.
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
  set(ZELK_WINEPREFIX "${CMAKE_BINARY_DIR}/../wineprefix" CACHE PATH "Wine prefix of the tests")
  # The test server is a native program: the product's tests take it from the native build
  # beside this one (build/wine -> build/native, build/NAME-wine -> build/NAME-native).
  get_filename_component(zelk_build_name "${CMAKE_BINARY_DIR}" NAME)
  string(REGEX REPLACE "wine$" "native" zelk_native_name "${zelk_build_name}")
  get_filename_component(zelk_build_parent "${CMAKE_BINARY_DIR}" DIRECTORY)
  set(ZELK_PEER "${zelk_build_parent}/${zelk_native_name}/tests/peer/zelk-peer" CACHE FILEPATH
      "The test server program (zelk-peer) of a native build")
endif()
add_compile_options(-Wall -Wextra -Wno-unused-parameter)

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
# Seams are told apart by name: X_win32.cpp builds in the product only, X_posix.cpp (the
# real POSIX side of the same seam) and X_null.cpp (a stand-in that only lets pure code
# build natively) natively only; X_main.cpp are programs and stay out of the library. A
# PRODUCT_ONLY room holds Win32 code and builds only in the winelib configuration; a room
# that names one natively simply goes without it (only its *_win32.cpp use it). HEADERS names
# further folders of headers that belong to the room (include/ucrypto for crypto). LIBS,
# PRODUCT_LIBS and NATIVE_LIBS are system libraries of both, the product or the native
# configuration; PKG and PRODUCT_PKG pkg-config modules.
#
# Every room, built in this configuration or not, goes into ${CMAKE_BINARY_DIR}/rooms.txt
# (folder, library, product|both, used libraries, header folders), which the layering
# check (cmake/check_layers.py, the test "layering") reads.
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
    list(FILTER sources EXCLUDE REGEX "_win32\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_(posix|null)\\.cpp$")
  endif()
  add_library(${lib} STATIC ${sources})
  target_link_libraries(${lib} PUBLIC ${links} ${R_LIBS})
  if(ZELK_NATIVE)
    target_link_libraries(${lib} PUBLIC ${R_NATIVE_LIBS})
  else()
    target_link_libraries(${lib} PUBLIC ${R_PRODUCT_LIBS})
  endif()
  set(modules ${R_PKG})
  if(ZELK_WINE)
    list(APPEND modules ${R_PRODUCT_PKG})
  endif()
  if(modules)
    find_package(PkgConfig REQUIRED)
    string(MAKE_C_IDENTIFIER "ZELK_PKG_${lib}" prefix)
    pkg_check_modules(${prefix} REQUIRED ${modules})
    target_include_directories(${lib} PUBLIC ${${prefix}_INCLUDE_DIRS})
    target_link_libraries(${lib} PUBLIC ${${prefix}_LIBRARIES})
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

# The entry of the test programs under wine, compiled once for all of them.
if(ZELK_WINE)
  add_library(zelk_wine_test_main OBJECT ${CMAKE_SOURCE_DIR}/tests/wine_main.cpp)
  target_compile_options(zelk_wine_test_main PRIVATE ${ZELK_TEST_UNDEFS} -O1)
endif()

# Compile options of test sources: tests need no -O2, and natively no coverage instrumentation
# (only the libraries that fuzz targets link carry it).
set(ZELK_TEST_OPTIONS -O1)
if(ZELK_NATIVE AND ZELK_SANITIZE AND ZELK_IS_CLANG)
  list(APPEND ZELK_TEST_OPTIONS -fno-sanitize=fuzzer-no-link)
endif()

# The process-wide environment of the mirror, session and client tests (every object type
# registered), compiled once for the many programs that link it.
add_library(zelk_client_test_env OBJECT ${CMAKE_SOURCE_DIR}/tests/client/client_test_env.cpp)
target_compile_options(zelk_client_test_env PRIVATE ${ZELK_TEST_OPTIONS})
if(ZELK_WINE)
  target_compile_options(zelk_client_test_env PRIVATE ${ZELK_TEST_UNDEFS})
endif()

# zelk_test(<name> SOURCES ... [LIBS ...] [WINE_ONLY] [NATIVE_ONLY] [GMOCK] [NO_MAIN])
function(zelk_test name)
  cmake_parse_arguments(T "WINE_ONLY;NATIVE_ONLY;GMOCK;NO_MAIN" "" "SOURCES;LIBS;ENV" ${ARGN})
  if(T_WINE_ONLY AND ZELK_NATIVE)
    return()
  endif()
  if(T_NATIVE_ONLY AND NOT ZELK_NATIVE)
    return()
  endif()
  set(sources ${T_SOURCES})
  set(libs ${T_LIBS})
  if(T_GMOCK)
    list(APPEND libs gmock)
  endif()
  if(NOT T_NO_MAIN)
    if(ZELK_WINE)
      # Under wine the test programs end with their result through the program's own entry.
      list(APPEND sources $<TARGET_OBJECTS:zelk_wine_test_main>)
    else()
      list(APPEND libs gtest_main)
    endif()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${libs} gtest pthread)
  target_compile_options(${name} PRIVATE ${ZELK_TEST_OPTIONS})
  if(ZELK_WINE)
    target_compile_options(${name} PRIVATE ${ZELK_TEST_UNDEFS})
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-test.sh ${name} $<TARGET_FILE:${name}>.so)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
      "WINEPREFIX=${ZELK_WINEPREFIX};WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree=d\\;mshtml=d;${T_ENV}")
  else()
    add_test(NAME native.${name} COMMAND ${name})
    if(T_ENV)
      set_tests_properties(native.${name} PROPERTIES ENVIRONMENT "${T_ENV}")
    endif()
  endif()
endfunction()

# zelk_window_test(<test>): the test drives a real X display (windows, focus, input, the
# clipboard): it runs on an X slot of its own (a private Xvfb and Wine prefix handed out by
# ctest as the resource "xslot", see scripts/with-display.sh), beside other window tests, and
# only such a test gets a second try (scripts/wine-test.sh).
function(zelk_window_test name)
  if(NOT TARGET ${name} OR ZELK_NATIVE)
    return()
  endif()
  set_tests_properties(${name} PROPERTIES RESOURCE_GROUPS xslot:1 TIMEOUT 600)
endfunction()

# zelk_use_peer(<test>): the test starts the test server program through
# tests/net/peer_process.h (compiled into it here). Natively the program is this build's
# zelk-peer target; in the product configuration it is ZELK_PEER (a native build's). The
# environment variable ZELK_PEER overrides both when the test runs.
function(zelk_use_peer name)
  if(NOT TARGET ${name})
    return()
  endif()
  target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/net/peer_process.cpp)
  if(ZELK_NATIVE)
    target_compile_definitions(${name} PRIVATE "ZELK_PEER_BINARY=\"$<TARGET_FILE:zelk-peer>\"")
    add_dependencies(${name} zelk-peer)
  else()
    target_compile_definitions(${name} PRIVATE "ZELK_PEER_BINARY=\"${ZELK_PEER}\"")
  endif()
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
  set_tests_properties(native.${name}.smoke PROPERTIES LABELS bench)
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
