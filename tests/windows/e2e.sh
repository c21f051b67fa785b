#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build's command line end to end under Wine, against the Linux build on the
# same generated databases: every output byte for byte the same, every refusal the same
# exit status with the database untouched.
#   tests/windows/e2e.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR
set -euo pipefail
linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
gen=$linux/tools/tolmir-gen
lin=$linux/tolmir
win=$windows/tolmir.exe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

check() {  # check NAME COMMAND...: counts and reports one case
    local name=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $name" >&2
    fi
}

same_files() {  # same_files DIR_A DIR_B: the same names with the same bytes
    # The change report tells the time and the directories of its run, which differ from
    # one build's run to the other's: the rest of it must be the same.
    diff -r -x TOLMIR.RPT "$1" "$2" >/dev/null || return 1
    [ -e "$1/TOLMIR.RPT" ] || [ -e "$2/TOLMIR.RPT" ] || return 0
    diff <(report_changes "$1/TOLMIR.RPT") <(report_changes "$2/TOLMIR.RPT") >/dev/null
}

report_changes() {  # the report without the time and the directories of each run
    sed -E '/^== tolmir/d; /^(directory|output): /d' "$1"
}

wine_run() {  # the Windows build, its standard error kept apart from Wine's own
    wine "$win" "$@"
}

# The two databases of the benchmarks, and a small one with every surname problem.
declare -A sizes=(
    [small]="--seed 3 --names 2000 --individuals 20000 --marriages 6000"
    [names]="--seed 1 --names 65535 --individuals 65535 --marriages 65535"
    [large]="--seed 1 --names 65535 --individuals 1000000 --marriages 300000"
)
for db in small names large; do
    dir=$work/$db
    mkdir -p "$dir/data"
    # shellcheck disable=SC2086
    "$gen" ${sizes[$db]} --prefix-list 50 --dictionary 5000 --edits "$dir/edits.txt" 1000 \
        "$dir/data" >/dev/null

    "$lin" --list "$dir/data" >"$dir/list.linux" 2>/dev/null
    wine_run --list "$dir/data" >"$dir/list.windows" 2>/dev/null
    check "$db --list" cmp -s "$dir/list.linux" "$dir/list.windows"

    "$lin" --check "$dir/data" >"$dir/check.linux" 2>&1
    wine_run --check "$dir/data" >"$dir/check.windows" 2>&1 || true
    check "$db --check" cmp -s "$dir/check.linux" "$dir/check.windows"

    mkdir -p "$dir/out.linux" "$dir/out.windows"
    "$lin" --apply "$dir/edits.txt" --output "$dir/out.linux" --rules first,mc,mac "$dir/data" \
        2>/dev/null
    wine_run --apply "$dir/edits.txt" --output "$dir/out.windows" --rules first,mc,mac \
        "$dir/data" 2>/dev/null
    check "$db --apply --output" same_files "$dir/out.linux" "$dir/out.windows"

    cp -r "$dir/data" "$dir/inplace.linux"
    cp -r "$dir/data" "$dir/inplace.windows"
    "$lin" --apply "$dir/edits.txt" --in-place "$dir/inplace.linux" 2>/dev/null
    wine_run --apply "$dir/edits.txt" --in-place "$dir/inplace.windows" 2>/dev/null
    check "$db --apply --in-place" same_files "$dir/inplace.linux" "$dir/inplace.windows"
    status=0
    wine_run --check "$dir/inplace.windows" >/dev/null 2>&1 || status=$?
    check "$db --check after --in-place" test $status -eq 0
done

# EDITS through a pipe as "-", and as Windows editors save it (UTF-16 with its byte-order
# mark): the files of the UTF-8 file.
small_out=$work/small/out.linux
mkdir -p "$work/pipe.windows" "$work/utf16.windows"
cat "$work/small/edits.txt" | wine_run --apply - --output "$work/pipe.windows" \
    --rules first,mc,mac "$work/small/data" 2>/dev/null
check "EDITS from a pipe as -" same_files "$small_out" "$work/pipe.windows"
iconv -f UTF-8 -t UTF-16 "$work/small/edits.txt" >"$work/edits-utf16.txt"
wine_run --apply "$work/edits-utf16.txt" --output "$work/utf16.windows" --rules first,mc,mac \
    "$work/small/data" 2>/dev/null
check "EDITS in UTF-16" same_files "$small_out" "$work/utf16.windows"

# Refusals: the same exit status from both builds, and nothing changed.
small=$work/small/data
refusal() {  # refusal NAME SETUP ARGS...: SETUP prepares $case, ARGS may name it
    local name=$1 setup=$2
    shift 2
    local status
    for build in linux windows; do
        rm -rf "$work/case.$build"
        cp -r "$small" "$work/case.$build"
        case=$work/case.$build
        eval "$setup"
        cp -r "$case" "$work/before.$build"
        local args=()
        for a in "$@"; do args+=("${a//@/$case}"); done
        set +e
        if [ $build = linux ]; then
            "$lin" "${args[@]}" >/dev/null 2>&1
        else
            wine_run "${args[@]}" >/dev/null 2>&1
        fi
        eval "status_$build=$?"
        set -e
        check "$name ($build) leaves the database as it was" same_files "$work/before.$build" "$case"
        rm -rf "$work/before.$build"
    done
    check "$name: exit status $status_linux on both" test "$status_linux" = "$status_windows"
    check "$name: refused" test "$status_linux" != 0
}
printf 'delete\tNO SUCH NAME\n' >"$work/bad-edits.txt"
refusal "an EDITS line that names nothing" ":" --apply "$work/bad-edits.txt" --in-place @
refusal "a missing EDITS file" ":" --apply "$work/none.txt" --in-place @
refusal "an INDIV2.DAT shorter than its count" 'truncate -s 100 "$case/INDIV2.DAT"' \
    --apply "$work/small/edits.txt" --in-place @
refusal "a missing MARR2.DAT" 'rm "$case/MARR2.DAT"' --apply "$work/small/edits.txt" --in-place @
refusal "a missing directory" ":" --list @/nowhere
refusal "wrong usage" ":" --apply

# A path as a Windows user types it: Wine's drive Z: is the root, "\" separates.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Typed with backslashes, a path comes back with them in the messages and the finishing text.
typed=$(windows_path "$work/typed")
cp -r "$small" "$work/typed"
wine_run --apply "$work/small/edits.txt" --in-place "$typed" 2>"$work/typed.said" >/dev/null
check "a typed path in the finishing text" \
    grep -qF "names written to $typed\\, the old files kept as .OLD; the changes are told in $typed\\TOLMIR.RPT." \
    "$work/typed.said"
wine_run --list "$typed\\nowhere" 2>"$work/typed.said" >/dev/null || true
check "a typed path in a refusal" grep -qxF "tolmir: $typed\\nowhere\\ is not an existing directory" \
    "$work/typed.said"

# A closed pipe on standard output: the closed pipe's exit status, and nothing said of it.
set +o pipefail
wine_run --list "$work/names/data" 2>"$work/pipe.said" | head -c 10 >/dev/null
check "a closed pipe: exit status 141" test "${PIPESTATUS[0]}" = 141
set -o pipefail
check "a closed pipe: nothing said" sh -c "! grep -q '^tolmir:' '$work/pipe.said'"

# Names with accents, for the console's text.
accented=$work/accented
mkdir -p "$accented"
"$gen" --seed 3 --names 20 --individuals 100 --marriages 30 "$accented" >/dev/null
third=$("$lin" --list "$accented" 2>/dev/null | sed -n 3p | cut -f3)
printf 'edit\t%s\tFrançois Müller\n' "$third" >"$work/accented-edits.txt"
"$lin" --apply "$work/accented-edits.txt" --in-place "$accented" >/dev/null 2>&1
"$lin" --list "$accented" >"$work/accented.linux" 2>/dev/null
wine_run --list "$accented" >"$work/accented.windows" 2>/dev/null
check "accented --list redirected: the bytes of Linux's" \
    cmp -s "$work/accented.linux" "$work/accented.windows"
check "accented --list: the name there" grep -qF "François Müller" "$work/accented.linux"

# Wine's console driven through tmux: what the screen shows.
wait_for() {  # wait_for TEXT: up to 60 s for TEXT on the pane or in its history
    for _ in $(seq 600); do
        tmux -L "$socket" capture-pane -p -S -200 2>/dev/null | grep -F "$1" >/dev/null && return 0
        sleep 0.1
    done
    return 1
}
on_console() {  # on_console NAME COMMAND: COMMAND in a new pane, its exit status in NAME.status
    # A server of its own each time: a new session started just as the last server
    # ends may reach that one and fail with it.
    [ -n "${socket:-}" ] && { tmux -L "$socket" kill-server 2>/dev/null || true; }
    socket=tolmir-wine-$$-$1
    tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 \
        "$2; echo \"exit \$?\" > '$work/$1.status'; sleep 30"
}
ended() {  # ended NAME STATUS: within 60 s, with STATUS
    for _ in $(seq 600); do [ -e "$work/$1.status" ] && break; sleep 0.1; done
    grep -qx "exit $2" "$work/$1.status"
}
if command -v tmux >/dev/null; then
    socket=""
    # Letters beyond ASCII on the console, whatever its code page: the listing, and --help.
    on_console listing "wine '$win' --list '$accented' 2>/dev/null"
    check "console: an accented name" wait_for "François Müller"
    check "console: --list ends" ended listing 0
    on_console help "wine '$win' --help"
    check "console: --help's letters" wait_for "ü é ä å æ ç ñ ö, change case"

    # Ctrl+C as Wine's console sends it, in and out of the hold of the renames: the test
    # that needs a console is run in one.
    on_console ctrl-c "wine '$windows/tests/test_util.exe' --gtest_filter='ConsoleControlEvents.*' \
        >'$work/ctrl-c.said' 2>&1"
    check "console: Ctrl+C in the hold of the renames" ended ctrl-c 0
    check "console: Ctrl+C tried, not skipped" grep -qF "[  PASSED  ] 1 test." "$work/ctrl-c.said"

    # The interactive run: the warning, the rules, the name list editor, and out with
    # Alt+F5, the database untouched. Wine gives the program a console of its own, as
    # Explorer does, so the finishing text waits for a key.
    cp -r "$small" "$work/interactive"
    cp -r "$small" "$work/interactive.before"
    on_console interactive "wine '$win' '$work/interactive'"
    check "interactive: the warning" wait_for "HAVE YOU MADE A BACK UP"
    tmux -L "$socket" send-keys F1
    check "interactive: the rules" wait_for "Rules to follow in capitalizing"
    tmux -L "$socket" send-keys 0
    check "interactive: the name list editor" wait_for "Delete Name"
    tmux -L "$socket" send-keys M-F5
    check "interactive: the stop text" wait_for "TOLMIR has stopped processing"
    check "interactive: a console of its own waits for a key" \
        wait_for "Press any key to close this window"
    check "interactive: not ended before the key" test ! -e "$work/interactive.status"
    tmux -L "$socket" send-keys x
    check "interactive: exit status 0" ended interactive 0
    check "interactive: the database untouched" same_files "$work/interactive.before" \
        "$work/interactive"

    # Started from a command prompt, the console is the user's: no wait.
    on_console shared "wine cmd /c '$(windows_path "$win")' '$work/interactive'"
    check "shared console: the warning" wait_for "HAVE YOU MADE A BACK UP"
    tmux -L "$socket" send-keys F1
    check "shared console: the rules" wait_for "Rules to follow in capitalizing"
    tmux -L "$socket" send-keys 0
    check "shared console: the name list editor" wait_for "Delete Name"
    tmux -L "$socket" send-keys M-F5
    check "shared console: ends without a key" ended shared 0
    check "shared console: no wait" \
        sh -c "! tmux -L '$socket' capture-pane -p -S -200 | grep -qF 'Press any key'"
    tmux -L "$socket" kill-server 2>/dev/null || true
else
    echo "windows e2e: no tmux, the console is not tried" >&2
fi

echo "windows e2e: $passed passed, $failed failed"
[ "$failed" = 0 ]
