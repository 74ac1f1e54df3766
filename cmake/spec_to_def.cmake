# The export table of a winelib spec file (base/exports.spec) as a module-definition file for
# the MinGW linker, so that both Win32 builds export the same names:
#   cmake -DSPEC=<file.spec> -DDEF=<file.def> -P spec_to_def.cmake
# "@ cdecl name(...)" exports a function, "@ extern name" a variable (DATA).
file(STRINGS ${SPEC} lines)
set(text "; Written by the build from ${SPEC}\nEXPORTS\n")
foreach(line ${lines})
  if(line MATCHES "^@[ \t]+(cdecl|stdcall)[ \t]+([A-Za-z0-9_]+)\\(")
    string(APPEND text "  ${CMAKE_MATCH_2}\n")
  elseif(line MATCHES "^@[ \t]+extern[ \t]+([A-Za-z0-9_]+)")
    string(APPEND text "  ${CMAKE_MATCH_1} DATA\n")
  elseif(line MATCHES "^@")
    message(FATAL_ERROR "${SPEC}: an entry of a kind this script does not know: ${line}")
  endif()
endforeach()
file(WRITE ${DEF} "${text}")
