# Run by CPack on the staged tree before it is packed: the manual page and the changelog
# compressed as Debian's policy wants them (gzip -9n, so that the bytes never depend on
# the time), and the copyright file beside the documents.
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/share/doc/tolmir")
configure_file(${CPACK_TOLMIR_DEBIAN_DIR}/copyright ${doc}/copyright COPYONLY)
configure_file(${CPACK_TOLMIR_DEBIAN_DIR}/changelog ${doc}/changelog COPYONLY)
foreach(file "${root}/share/man/man1/tolmir.1" "${doc}/changelog")
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
endforeach()
