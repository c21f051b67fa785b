# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DSOURCE_DIR=... -DWORK=... -P platform_sources_test.cmake
# Which files each platform builds, and that a file looking like one platform's own but
# named in neither list, or a listed file that is gone, fails the configuration.
cmake_minimum_required(VERSION 3.22)
include(${SOURCE_DIR}/cmake/platform_sources.cmake)

if(DEFINED CASE)
  # One case, run in a cmake of its own so that a failing configuration can be seen.
  set(WIN32 ${ON_WINDOWS})
  set(POSIX_LIST util/files_posix.cpp console/terminal/keys.cpp ${EXTRA_POSIX})
  set(WINDOWS_LIST util/files_windows.cpp)
  file(GLOB_RECURSE sources ${WORK}/*.cpp)
  list(SORT sources)
  tolmir_platform_filter(sources ${WORK} POSIX_LIST WINDOWS_LIST)
  list(TRANSFORM sources REPLACE "^${WORK}/" "")
  message(STATUS "built: ${sources}")
  return()
endif()

file(REMOVE_RECURSE ${WORK})
foreach(file util/files_posix.cpp util/files_windows.cpp util/path.cpp console/terminal/keys.cpp)
  file(WRITE ${WORK}/${file} "")
endforeach()

# expect(NAME ADDED_FILE ON_WINDOWS EXTRA_POSIX OUTCOME TEXT): ADDED_FILE (or "-") is made
# for the case alone; OUTCOME is built or fails, TEXT what the output must hold.
function(expect name added on_windows extra outcome text)
  if(NOT added STREQUAL "-")
    file(WRITE ${WORK}/${added} "")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DCASE=1 -DSOURCE_DIR=${SOURCE_DIR} -DWORK=${WORK}
    -DON_WINDOWS=${on_windows} -DEXTRA_POSIX=${extra} -P ${CMAKE_CURRENT_LIST_FILE}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT added STREQUAL "-")
    file(REMOVE ${WORK}/${added})
  endif()
  string(REPLACE "\n" " " all "${out}${err}")
  string(REGEX REPLACE " +" " " all "${all}")
  string(STRIP "${all}" all)
  if((outcome STREQUAL built AND NOT rc EQUAL 0) OR (outcome STREQUAL fails AND rc EQUAL 0))
    message(SEND_ERROR "${name}: expected the configuration to be ${outcome}: ${all}")
  elseif(NOT all MATCHES "${text}")
    message(SEND_ERROR "${name}: expected \"${text}\" in: ${all}")
  endif()
endfunction()

expect("POSIX builds the shared and its own files" - OFF "" built
  "built: console/terminal/keys.cpp;util/files_posix.cpp;util/path.cpp$")
expect("Windows builds the shared and its own files" - ON "" built "built: util/files_windows.cpp;util/path.cpp$")
expect("an unlisted file named for a platform" screens/menu_windows.cpp OFF "" fails
  "screens/menu_windows.cpp looks like one platform's own file but is named in neither POSIX_LIST nor WINDOWS_LIST")
expect("an unlisted file in a platform's folder" console/terminal/mouse.cpp ON "" fails
  "console/terminal/mouse.cpp looks like one platform's own file")
expect("a listed file that is gone" - OFF util/gone_posix.cpp fails
  "util/gone_posix.cpp is named in POSIX_LIST or WINDOWS_LIST but does not exist")
