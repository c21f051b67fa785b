# SPDX-License-Identifier: GPL-3.0-or-later
# Reads fuzz/targets.txt, the one list of the fuzz targets: TOLMIR_FUZZ_NAMES and
# TOLMIR_FUZZ_ENTRIES (in the same order), and the table that fuzzTargets() answers,
# generated as fuzz_target_table.inc in TOLMIR_GENERATED_DIR.
set(TOLMIR_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/targets.txt)
file(STRINGS ${CMAKE_SOURCE_DIR}/fuzz/targets.txt fuzz_lines REGEX "^[a-z_]+ [A-Za-z]+$")
set(TOLMIR_FUZZ_NAMES)
set(TOLMIR_FUZZ_ENTRIES)
set(fuzz_table "// Generated from fuzz/targets.txt by fuzz/targets.cmake.\n")
foreach(line ${fuzz_lines})
  string(REPLACE " " ";" parts ${line})
  list(GET parts 0 name)
  list(GET parts 1 entry)
  list(APPEND TOLMIR_FUZZ_NAMES ${name})
  list(APPEND TOLMIR_FUZZ_ENTRIES ${entry})
  string(APPEND fuzz_table "{\"${name}\", ${entry}},\n")
endforeach()
file(CONFIGURE OUTPUT ${TOLMIR_GENERATED_DIR}/fuzz_target_table.inc CONTENT "${fuzz_table}")
