# SPDX-License-Identifier: GPL-3.0-or-later
# tolmir.exe's icon, version information and application manifest, from the project's
# version, compiled in by windres.
enable_language(RC)
set(TOLMIR_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
set(TOLMIR_ICON ${CMAKE_SOURCE_DIR}/packaging/windows/tolmir.ico)
set(TOLMIR_MANIFEST ${CMAKE_BINARY_DIR}/tolmir.manifest)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/tolmir.manifest.in ${TOLMIR_MANIFEST} @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/tolmir.rc.in ${CMAKE_BINARY_DIR}/tolmir.rc @ONLY)
target_sources(tolmir PRIVATE ${CMAKE_BINARY_DIR}/tolmir.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/tolmir.rc PROPERTIES
  OBJECT_DEPENDS "${TOLMIR_ICON};${TOLMIR_MANIFEST}")
