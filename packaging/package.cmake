# What `cmake --install` puts where, and the Debian package CPack makes of it. Only the
# program, its manual page and its documents are installed: never the tests, the
# benchmarks or the tools in tools/.
include(GNUInstallDirs)
install(TARGETS tolmir RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/tolmir.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/file-formats.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolmir)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "tolmir maintainers <maintainers@users.noreply.c-seed-6650e190.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "clean the surname index of a genealogy database")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A full-screen text-mode program, with a command line for scripts, that cleans
the surname index of a genealogy database kept in NAME2.DAT, INDIV2.DAT and
MARR2.DAT: consistent capitals, usage counts, deleting, merging and
respelling names, then a dense renumbering and a rebuilt name tree. The
files are replaced through a journal that survives a crash, the previous
ones are kept as .OLD, and --restore goes back to them.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Debian's layout inside the staged tree: compressed manual page, copyright, changelog.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/debian_layout.cmake)
set(CPACK_TOLMIR_DEBIAN_DIR ${CMAKE_SOURCE_DIR}/debian)
include(CPack)
