# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows downloads: a ZIP and a per-user installer (makensis), each with tolmir.exe,
# the Windows manual page as plain text, the licence, the README and the file formats.
# The manual and the licence get Windows line ends.
include(${CMAKE_CURRENT_LIST_DIR}/windows/resources.cmake)

set(TOLMIR_STAGE ${CMAKE_BINARY_DIR}/windows-stage)
# The licence: the repository's, else the GPL's text from Debian's common licences.
if(EXISTS ${CMAKE_SOURCE_DIR}/LICENSE)
  set(TOLMIR_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
else()
  set(TOLMIR_LICENSE /usr/share/common-licenses/GPL-3)
endif()
set(crlf ${CMAKE_SOURCE_DIR}/packaging/windows/crlf.cmake)
add_custom_command(OUTPUT ${TOLMIR_STAGE}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -DIN=${TOLMIR_LICENSE} -DOUT=${TOLMIR_STAGE}/LICENSE.txt -P ${crlf}
  DEPENDS ${TOLMIR_LICENSE} ${crlf} VERBATIM)
set(TOLMIR_WINDOWS_DOCS ${TOLMIR_STAGE}/LICENSE.txt)

# The manual page as the Windows build's own text: groff's register W picks its paragraphs.
find_program(TOLMIR_GROFF groff)
if(TOLMIR_GROFF)
  add_custom_command(OUTPUT ${TOLMIR_STAGE}/tolmir.txt
    COMMAND ${TOLMIR_GROFF} -man -Tutf8 -rW1 -P-cbou ${CMAKE_SOURCE_DIR}/docs/tolmir.1
      > ${TOLMIR_STAGE}/tolmir-lf.txt
    COMMAND ${CMAKE_COMMAND} -DIN=${TOLMIR_STAGE}/tolmir-lf.txt -DOUT=${TOLMIR_STAGE}/tolmir.txt
      -P ${crlf}
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/tolmir.1 ${crlf})
  list(APPEND TOLMIR_WINDOWS_DOCS ${TOLMIR_STAGE}/tolmir.txt)
endif()
add_custom_target(windows_docs ALL DEPENDS ${TOLMIR_WINDOWS_DOCS})

install(TARGETS tolmir RUNTIME DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/file-formats.md
        ${TOLMIR_WINDOWS_DOCS} DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME tolmir-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)

# The installer, `cmake --build . --target installer`: tolmir-VERSION-setup.exe.
find_program(TOLMIR_MAKENSIS makensis)
if(TOLMIR_MAKENSIS AND TOLMIR_GROFF)
  set(TOLMIR_SETUP ${CMAKE_BINARY_DIR}/tolmir-${PROJECT_VERSION}-setup.exe)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/installer.nsi.in
    ${CMAKE_BINARY_DIR}/installer.nsi @ONLY)
  add_custom_command(OUTPUT ${TOLMIR_SETUP}
    COMMAND ${CMAKE_STRIP} -o ${TOLMIR_STAGE}/tolmir.exe $<TARGET_FILE:tolmir>
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/README.md
      ${CMAKE_SOURCE_DIR}/docs/file-formats.md ${TOLMIR_STAGE}/
    COMMAND ${TOLMIR_MAKENSIS} -V2 -NOCD ${CMAKE_BINARY_DIR}/installer.nsi
    DEPENDS tolmir ${TOLMIR_WINDOWS_DOCS} ${CMAKE_BINARY_DIR}/installer.nsi
      ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/file-formats.md ${TOLMIR_ICON}
    VERBATIM)
  add_custom_target(installer DEPENDS ${TOLMIR_SETUP})
endif()
