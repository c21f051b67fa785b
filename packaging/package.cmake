# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts where: the program, its manual page and the user's documents,
# never the tests, the benchmarks or the tools in tools/. The Debian package is built from
# the same install by debian/rules (dpkg-buildpackage).
include(GNUInstallDirs)
install(TARGETS tolmir RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/tolmir.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The README as its readers find it installed: the user's part only (what follows the
# marker line is for those who work on the source), its links pointing at the files
# beside it.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/README.md)
file(READ ${CMAKE_SOURCE_DIR}/README.md readme)
string(FIND "${readme}" "<!-- not installed -->" cut)
if(cut GREATER -1)
  string(SUBSTRING "${readme}" 0 ${cut} readme)
endif()
string(REPLACE "](docs/name-list-editor.png)" "](name-list-editor.png)" readme "${readme}")
string(REPLACE "](docs/file-formats.md)" "](file-formats.md)" readme "${readme}")
string(REPLACE "[LICENSE](LICENSE)"
       "the source's `LICENSE` and, on Debian, `/usr/share/common-licenses/GPL-3`" readme "${readme}")
file(WRITE ${CMAKE_BINARY_DIR}/installed/README.md.new "${readme}")
configure_file(${CMAKE_BINARY_DIR}/installed/README.md.new ${CMAKE_BINARY_DIR}/installed/README.md
               COPYONLY)
install(FILES ${CMAKE_BINARY_DIR}/installed/README.md ${CMAKE_SOURCE_DIR}/docs/file-formats.md
              ${CMAKE_SOURCE_DIR}/docs/name-list-editor.png
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The installed program is stripped, as `cmake --install --strip` would leave it: the build's
# own copy keeps its debug information. The package build turns this off, so that dh_strip
# can move that information into the -dbgsym package.
option(TOLMIR_INSTALL_STRIP "Strip the installed program" ON)
if(TOLMIR_INSTALL_STRIP AND CMAKE_STRIP)
  install(CODE "
    set(program \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tolmir\")
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-all \"\${program}\" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR \"stripping \${program} failed\")
    endif()")
endif()
