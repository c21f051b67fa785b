#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The version is written once, in debian/changelog; CMake, `tolmir --version` and the
# manual page's title line must all say the same.
#   version_test.sh SOURCE_DIR TOLMIR CMAKE_VERSION
set -euo pipefail
source=$1
tolmir=$2
cmake_version=$3
if command -v dpkg-parsechangelog >/dev/null; then
    changelog=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
else
    changelog=$(sed -n '1s/^tolmir (\([^)]*\)).*/\1/p' "$source/debian/changelog")
fi
program=$("$tolmir" --version | sed -n '1s/^tolmir //p')
page=$(sed -n 's/^\.TH TOLMIR 1 [0-9-]* "tolmir \([^"]*\)".*/\1/p' "$source/docs/tolmir.1")
echo "debian/changelog $changelog, CMake $cmake_version, --version $program, tolmir.1 $page"
[ -n "$changelog" ] && [ "$changelog" = "$cmake_version" ] && [ "$changelog" = "$program" ] &&
    [ "$changelog" = "$page" ]
