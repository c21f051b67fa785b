#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tolmir.exe carries its icon, its version information (the project's version) and its
# application manifest, as objdump -p shows them.
#   tests/packaging/windows_resources_test.sh TOLMIR_EXE VERSION
set -euo pipefail
exe=$1
version=$2
objdump=x86_64-w64-mingw32-objdump
command -v "$objdump" >/dev/null || { echo "no $objdump" >&2; exit 77; }
status=0
fail() { echo "FAILED: $*" >&2; status=1; }

# The resource types at the top of the tree: 3 icon, 14 icon group, 16 version, 24 manifest.
types=$("$objdump" -p "$exe" | sed -n '/The .rsrc Resource Directory section/,$p' |
    sed -n 's/^0[0-9a-f]*   Entry: ID: 0x0000\([0-9a-f]*\),.*/\1/p' | tr '\n' ' ')
for type in 03 0e 10 18; do
    case " $types" in *" $type "*) ;; *) fail "resource type 0x$type missing (types: $types)" ;; esac
done

# The version block's strings are UTF-16.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
strings -el "$exe" >"$work/wide"
strings "$exe" >"$work/narrow"
strings_of() { cat "$work/wide"; }
for key in FileVersion ProductVersion ProductName CompanyName LegalCopyright; do
    strings_of | grep -x "$key" >/dev/null || fail "no $key in the version information"
done
strings_of | grep -x "$version" >/dev/null || fail "the version $version is not in the version information"
strings_of | grep "GNU General Public License" >/dev/null || fail "no licence in LegalCopyright"
# The fixed part: FILEVERSION major, minor, patch as the project's version says.
IFS=. read -r major minor patch <<<"$version"
fixed=$(printf '%04x%04x%04x%04x' "$minor" "$major" 0 "$patch" |
    sed 's/\(..\)\(..\)\(..\)\(..\)\(..\)\(..\)\(..\)\(..\)/\2\1\4\3\6\5\8\7/')
od -An -tx1 -v "$exe" | tr -d ' \n' >"$work/hex"
grep -q "bd04effe00000100${fixed}" "$work/hex" ||
    fail "the fixed file version is not $version.0"

# The manifest, as text in the file.
for setting in '<longPathAware' '<activeCodePage' 'UTF-8</activeCodePage>' \
    '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' 'level="asInvoker"' "version=\"$version.0\""; do
    grep -qF "$setting" "$work/narrow" || fail "the manifest lacks $setting"
done
exit $status
