#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Constants are named as every other variable, in camelCase (`bankSize`, `esc`); a constant
# named kLikeThis fails, printed as FILE:LINE. clang-tidy's readability-identifier-naming
# holds the case but cannot tell kName from camelCase, hence this check.
#   tools/check_constant_names.sh [SOURCE_ROOT]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=${1:-$(cd "$here/.." && pwd)}
cd "$root"

# A declaration (`constexpr int kName = ...`, `const Row kName[] {...}`, `} kName[] = ...`).
declaration='(\<(constexpr|const)\>[^;()]*|^[[:space:]]*\}[[:space:]]*)\<k[A-Z][A-Za-z0-9]*[[:space:]]*(\[[^]]*\][[:space:]]*)*(=|\{|;|,)'
found=0
while IFS=$'\t' read -r style file; do
    [ "$style" = cpp ] || continue
    if grep -nE "$declaration" "$file" | sed "s|^|$file:|"; then found=1; fi
done < <("$here/spdx_files.sh" "$root")
if [ "$found" -ne 0 ]; then
    echo "constants above named kName; name them in camelCase as the rest of the code"
    exit 1
fi
