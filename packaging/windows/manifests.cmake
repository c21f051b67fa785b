# SPDX-License-Identifier: GPL-3.0-or-later
# The winget manifest (for the installer) and the Scoop manifest (for the ZIP) of a
# release, filled in with its version and the SHA-256 of the files built:
#   cmake -DVERSION=V -DSETUP=tolmir-V-setup.exe -DZIP=tolmir-V-windows-x86_64.zip
#         -DRELEASE_URL=https://.../download/vV -DHOMEPAGE=https://... -DOUT=DIR
#         -P packaging/windows/manifests.cmake
# RELEASE_URL is where the release's files will be downloaded from.
foreach(var VERSION SETUP ZIP RELEASE_URL HOMEPAGE OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "manifests.cmake needs -D${var}=...")
  endif()
endforeach()
file(SHA256 ${SETUP} SETUP_SHA256)
file(SHA256 ${ZIP} ZIP_SHA256)
string(TOUPPER ${SETUP_SHA256} SETUP_SHA256)  # as winget writes it
set(here ${CMAKE_CURRENT_LIST_DIR})
set(winget ${OUT}/winget/manifests/t/Tolmir/Tolmir/${VERSION})
foreach(part Tolmir.Tolmir Tolmir.Tolmir.installer Tolmir.Tolmir.locale.en-US)
  configure_file(${here}/winget/${part}.yaml.in ${winget}/${part}.yaml @ONLY)
endforeach()
configure_file(${here}/tolmir.json.in ${OUT}/scoop/tolmir.json @ONLY)
