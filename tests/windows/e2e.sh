#!/usr/bin/env bash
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
    diff -r "$1" "$2" >/dev/null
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

# The interactive run in Wine's console, driven through tmux: the warning, the rules, the
# name list editor, and out with Alt+F5, the database untouched.
wait_for() {  # wait_for TEXT: up to 60 s for TEXT on the pane
    for _ in $(seq 600); do
        tmux -L "$socket" capture-pane -p 2>/dev/null | grep -qF "$1" && return 0
        sleep 0.1
    done
    return 1
}
if command -v tmux >/dev/null; then
    socket=tolmir-wine-$$
    cp -r "$small" "$work/interactive"
    cp -r "$small" "$work/interactive.before"
    tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 \
        "wine '$win' '$work/interactive'; echo \"exit \$?\" > '$work/interactive.status'; sleep 30"
    check "interactive: the warning" wait_for "HAVE YOU MADE A BACK UP"
    tmux -L "$socket" send-keys F1
    check "interactive: the rules" wait_for "Rules to follow in capitalizing"
    tmux -L "$socket" send-keys 0
    check "interactive: the name list editor" wait_for "Delete Name"
    tmux -L "$socket" send-keys M-F5
    check "interactive: the stop text" wait_for "TOLMIR has stopped processing"
    for _ in $(seq 100); do [ -e "$work/interactive.status" ] && break; sleep 0.1; done
    check "interactive: exit status 0" grep -qx "exit 0" "$work/interactive.status"
    check "interactive: the database untouched" same_files "$work/interactive.before" \
        "$work/interactive"
    tmux -L "$socket" kill-server 2>/dev/null || true
else
    echo "windows e2e: no tmux, the interactive run is not tried" >&2
fi

echo "windows e2e: $passed passed, $failed failed"
[ "$failed" = 0 ]
