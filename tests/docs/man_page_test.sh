#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual page renders without a single warning, and the options that `tolmir --help`
# prints are exactly those that the page's OPTIONS section describes: whoever adds an
# option adds it to both. Its title line names the version that --version shows.
#   man_page_test.sh PAGE TOLMIR
set -euo pipefail
page=$1
tolmir=$2

if command -v groff >/dev/null; then
    # Both texts: the page, and with register W the Windows build's own.
    warnings=$(groff -man -ww -z "$page" 2>&1; groff -man -ww -z -rW1 "$page" 2>&1) || true
    status=$(groff -man -ww -z "$page" >/dev/null 2>&1 && groff -man -ww -z -rW1 "$page" \
        >/dev/null 2>&1; echo $?)
elif command -v mandoc >/dev/null; then
    warnings=$(mandoc -Tlint -W warning "$page" 2>&1) || true
    status=$(mandoc -Tlint -W warning "$page" >/dev/null 2>&1; echo $?)
else
    echo "skipped: neither groff nor mandoc is installed (apt-get install groff-base)"
    exit 77
fi
if [ -n "$warnings" ] || [ "$status" != 0 ]; then
    echo "$page does not render cleanly:"
    echo "$warnings"
    exit 1
fi

# An option is a word that begins with one or two dashes after a blank, a bracket or a bar.
options() { grep -oE -- '(^|[][ (|,])--?[a-z][a-z-]*' | grep -oE -- '--?[a-z][a-z-]*' | sort -u; }

help=$("$tolmir" --help)
in_help=$(options <<<"$help")
# The tag line of every .TP paragraph of the OPTIONS section, "\-" read as "-".
in_page=$(awk '/^\.SH /{inside = ($2 == "OPTIONS")} inside && tag {print; tag = 0} inside && /^\.TP/{tag = 1}' "$page" |
    sed 's/\\-/-/g; s/^\.[A-Z]* //' | options)

failed=0
# The page's title line names the version it describes.
version=$("$tolmir" --version | head -n 1)
if ! grep -q "^\.TH TOLMIR 1 [0-9-]* \"$version\"" "$page"; then
    echo "the .TH line of $page does not name \"$version\": $(grep '^\.TH' "$page")"
    failed=1
fi
for option in $in_help; do
    if ! grep -qxF -- "$option" <<<"$in_page"; then
        echo "$option is printed by --help but has no entry in the OPTIONS section of $page"
        failed=1
    fi
done
for option in $in_page; do
    if ! grep -qxF -- "$option" <<<"$in_help"; then
        echo "$option has an entry in the OPTIONS section of $page but --help does not print it"
        failed=1
    fi
done
[ -n "$in_help" ] || { echo "found no option in the output of --help"; failed=1; }
[ "$failed" = 0 ] && echo "$(wc -w <<<"$in_help") options, in --help and in $page alike"
exit "$failed"
