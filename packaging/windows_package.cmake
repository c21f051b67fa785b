# The Windows download: one ZIP with tolmir.exe, the README, the file formats, the licence
# (as LICENSE.txt, which Windows opens in Notepad) and the manual page as plain text (made by
# ./dev.sh windows with groff, when it can).
install(TARGETS tolmir RUNTIME DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/file-formats.md
        DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
set(TOLMIR_MANUAL_TEXT "" CACHE FILEPATH "The manual page rendered as text, for the ZIP")
if(TOLMIR_MANUAL_TEXT AND EXISTS ${TOLMIR_MANUAL_TEXT})
  install(FILES ${TOLMIR_MANUAL_TEXT} DESTINATION . RENAME tolmir.txt)
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME tolmir-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
