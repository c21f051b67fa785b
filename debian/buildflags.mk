# SPDX-License-Identifier: GPL-3.0-or-later
# The settings of dpkg-buildflags for the package (debian/rules) and for the test build
# (./dev.sh test reads these lines too, so keep them "export NAME = VALUE"): every
# hardening feature, with bindnow for -z now, and the stack clash protection that newer
# dpkg releases add by themselves. Control flow protection (-fcf-protection) is left out:
# the C library's start files of Debian 12 lack its marker, so the linker drops it anyway.
export DEB_BUILD_MAINT_OPTIONS = hardening=+all
export DEB_CXXFLAGS_MAINT_APPEND = -fstack-clash-protection
