#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installer under Wine, silently: it puts tolmir.exe, its manual and the licence in the
# user's programs folder, a Start-menu entry that opens a console in Documents with tolmir
# on its PATH, and an entry for Settings' Apps; the uninstaller takes all of it away again.
#   tests/windows/installer.sh SETUP_EXE VERSION   (in the Wine prefix of $WINEPREFIX)
set -euo pipefail
setup=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
version=$2
: "${WINEPREFIX:?set WINEPREFIX to a Wine prefix for this test alone}"
passed=0
failed=0
check() {  # check NAME COMMAND...
    local name=$1
    shift
    if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name" >&2; fi
}
windows_var() { wine cmd /c "echo %$1%" 2>/dev/null | tr -d '\r'; }
unix_path() { winepath -u "$1" 2>/dev/null; }

key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\tolmir'
users=$(unix_path 'C:\users')
programs=$(unix_path "$(windows_var LOCALAPPDATA)\\Programs\\tolmir")
menu=$(unix_path "$(windows_var APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\tolmir")
documents=$(windows_var USERPROFILE)\\Documents
snapshot() { find "$users" -path '*/Temp' -prune -o -print | sort; }
before=$(mktemp)
trap 'rm -f "$before"' EXIT
snapshot >"$before"

wine "$setup" /S
wineserver -w
for file in tolmir.exe tolmir.txt LICENSE.txt README.md file-formats.md uninstall.exe; do
    check "installed: $file" test -s "$programs/$file"
done
check "installed: the manual has Windows line ends" grep -q $'\r$' "$programs/tolmir.txt"
check "installed: the licence has Windows line ends" grep -q $'\r$' "$programs/LICENSE.txt"
check "installed: the program runs" \
    sh -c "wine '$programs/tolmir.exe' --version 2>/dev/null | grep -qx 'tolmir $version'"
link=$menu/tolmir.lnk
check "Start menu: the console entry" test -s "$link"
check "Start menu: a console" sh -c "strings -el '$link' | grep -qx cmd.exe"
check "Start menu: in Documents" sh -c "strings -el '$link' | grep -qxF '$documents'"
check "Start menu: tolmir on PATH" \
    sh -c "strings -el '$link' | grep -qF 'PATH=$(windows_var LOCALAPPDATA)\\Programs\\tolmir;'"
check "Start menu: the manual" test -s "$menu/tolmir manual.lnk"
check "Apps: the entry names the version" \
    sh -c "wine reg query '$key' /v DisplayVersion 2>/dev/null | grep -q 'REG_SZ *$version'"

wine "$programs/uninstall.exe" /S
wineserver -w  # the uninstaller goes on from a copy of itself
check "uninstalled: nothing left in the user's folders" \
    sh -c "snapshot() { find '$users' -path '*/Temp' -prune -o -print | sort; }; snapshot | cmp -s - '$before'"
check "uninstalled: no entry in Apps" sh -c "! wine reg query '$key' >/dev/null 2>&1"

echo "windows installer: $passed passed, $failed failed"
[ "$failed" = 0 ]
