#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Set-up, build, test and demo in one place.
#   ./dev.sh test        install what is missing, build, run every test
#   ./dev.sh demo        install what is missing, build, open the program on a demo database
#   ./dev.sh sanitize    the whole test suite again under AddressSanitizer and UBSan
#   ./dev.sh tsan        the tests of the layers that run threads under ThreadSanitizer
#   ./dev.sh fuzz [SECS] every libFuzzer target for SECS seconds (default 20)
#   ./dev.sh format      fails when a C++ file of the tree is off .clang-format
#                        (clang-format -i FILE puts it right)
#   ./dev.sh package     the Debian package build/tolmir_VERSION_ARCH.deb (dpkg-buildpackage),
#                        built twice to show it reproducible, checked by hardening-check
#                        and lintian
#   ./dev.sh windows     cross-build tolmir.exe, run its tests under Wine, make the ZIP
#                        and the installer (tested under Wine) and their winget and
#                        Scoop manifests (TOLMIR_RELEASE_URL: where they will be)
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
jobs=$(nproc 2>/dev/null || echo 2)

need_packages() {
    local missing=()
    command -v cmake >/dev/null || missing+=(cmake)
    command -v ninja >/dev/null || missing+=(ninja-build)
    command -v g++ >/dev/null || missing+=(g++)
    command -v pkg-config >/dev/null || missing+=(pkg-config)
    command -v tmux >/dev/null || missing+=(tmux)
    pkg-config --exists ncursesw 2>/dev/null || missing+=(libncurses-dev)
    # The terminal descriptions of st and others, for the key tests under their types.
    infocmp st-256color >/dev/null 2>&1 || missing+=(ncurses-term)
    [ -e /usr/include/isa-l/crc.h ] || missing+=(libisal-dev)
    [ -e /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
    # The manual page's lint test and the package's build (dpkg-shlibdeps) and check.
    command -v groff >/dev/null || missing+=(groff-base)
    command -v dpkg-shlibdeps >/dev/null || missing+=(dpkg-dev)
    if [ "${1:-}" = format ]; then
        command -v clang-format >/dev/null || missing+=(clang-format)
    fi
    if [ "${1:-}" = package ]; then
        command -v lintian >/dev/null || missing+=(lintian)
        command -v dh >/dev/null || missing+=(debhelper)
        command -v hardening-check >/dev/null || missing+=(devscripts)
    fi
    if [ "${1:-}" = windows ]; then
        command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-x86-64)
        command -v x86_64-w64-mingw32-windres >/dev/null \
            || missing+=(mingw-w64-tools binutils-mingw-w64-x86-64)
        command -v wine >/dev/null || missing+=(wine)
        command -v makensis >/dev/null || missing+=(nsis)
        command -v wine64 >/dev/null || [ -x /usr/lib/wine/wine64 ] || missing+=(wine64)
        [ -d /usr/src/googletest ] || missing+=(googletest)
    fi
    if [ "${1:-}" = fuzz ]; then
        command -v clang++ >/dev/null || missing+=(clang)
        ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 \
            || missing+=(libclang-rt-dev)
    fi
    if [ ${#missing[@]} -gt 0 ]; then
        if [ "$(id -u)" = 0 ]; then
            echo "installing: ${missing[*]}" >&2
            apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
        else
            echo "please install: sudo apt-get install ${missing[*]}" >&2
            exit 1
        fi
    fi
}

build() {  # build DIR [cmake options...]
    local dir=$1; shift
    cmake -S "$root" -B "$dir" -G Ninja -DTOLMIR_WERROR=ON "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

# The flags the Debian package is built with (debian/buildflags.mk through dpkg-buildflags),
# as cmake options in debian_flags, so that the tests run the code the package holds.
debian_flags=()
set_debian_flags() {
    local name value
    while read -r _ name _ value; do
        export "$name=$value"
    done < <(grep '^export [A-Z_]* = ' debian/buildflags.mk)
    debian_flags=(-DCMAKE_BUILD_TYPE=None
        "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
        "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
        "-DCMAKE_SHARED_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)")
}

case "${1:-}" in
test)
    need_packages
    set_debian_flags
    build build "${debian_flags[@]}"
    ctest --test-dir build -j "$jobs" --output-on-failure
    ;;
sanitize)
    need_packages
    build build-asan -DTOLMIR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    # The package test builds the package from the source with the package's own flags, not
    # this build: the test command has run it.
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir build-asan -j "$jobs" --output-on-failure -E '^DebianPackage\.'
    ;;
tsan)
    need_packages
    build build-tsan -DTOLMIR_THREAD_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    # The run's second threads live in the pipeline; the rotation and the command line's
    # fault, signal and power-loss loops drive whole runs through them.
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
        ctest --test-dir build-tsan -j "$jobs" --output-on-failure \
        -R '^(HandOffTest|Ends/HandOffEndTest|PhaseFrames|RecordRewriteTest|NameRunTest|HandedOverViewTest|Ways/CountingTest|Cases/RefusalTest|PipelineTest|RebuildTest|FileRotationTest|Rotation|PowerLoss|StopSignals|Kills|Interactive(Faults|Signals|RunTest)|RecoveryAtStart|RecordFile|BlockFileWriter|SourceContent|ApplyTest|FullDiskTest|Generated/)'
    ;;
fuzz)
    need_packages fuzz
    CC=clang CXX=clang++ fuzz/run.sh "${2:-20}"
    ;;
format)
    need_packages format
    git ls-files -z '*.h' '*.cpp' | xargs -0 clang-format --dry-run --Werror
    ;;
windows)
    need_packages windows
    build build
    # The Windows manual (groff) and licence go into both downloads.
    build build-windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
    cmake --build build-windows --target installer
    # A Wine prefix of its own, away from the user's, and no display needed.
    WINEPREFIX=$(mktemp -d)
    export WINEPREFIX WINEDEBUG=-all
    trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
    wineboot -i >/dev/null 2>&1 || true
    ctest --test-dir build-windows -j "$jobs" --output-on-failure
    tests/windows/e2e.sh build build-windows
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
    tests/windows/installer.sh "build-windows/tolmir-$version-setup.exe" "$version"
    (cd build-windows && cpack -G ZIP >/dev/null)
    # The winget and Scoop manifests of this build, for the release's download address.
    release_url=${TOLMIR_RELEASE_URL:-https://example.org/tolmir/releases/download/v$version}
    cmake -DVERSION="$version" -DSETUP="build-windows/tolmir-$version-setup.exe" \
        -DZIP="build-windows/tolmir-$version-windows-x86_64.zip" -DRELEASE_URL="$release_url" \
        -DHOMEPAGE="${TOLMIR_HOMEPAGE:-https://example.org/tolmir}" \
        -DOUT=build-windows/manifests -P packaging/windows/manifests.cmake
    ls -1 "$root/build-windows/tolmir-$version-windows-x86_64.zip" \
        "$root/build-windows/tolmir-$version-setup.exe" "$root/build-windows/manifests"
    ;;
package)
    need_packages package
    # Two builds of the same tree, in two folders and one after the other, must give the
    # same bytes.
    rm -rf build/package
    deb=$(packaging/build_deb.sh . build/package/first)
    packaging/build_deb.sh . build/package/second >/dev/null
    for built in "$deb" "${deb/tolmir_/tolmir-dbgsym_}"; do
        cmp "$built" "${built/\/first\//\/second\/}" \
            || { echo "not reproducible: $built and its second build differ" >&2; exit 1; }
    done
    ln -sf "package/first/$(basename "$deb")" build/
    echo "build/$(basename "$deb") (reproducible)"
    unpacked=$(mktemp -d)
    trap 'rm -rf "$unpacked"' EXIT
    dpkg -x "$deb" "$unpacked"
    # Control flow protection cannot be had with Debian 12's start files (debian/buildflags.mk).
    hardening-check --nocfprotection "$unpacked/usr/bin/tolmir"
    lintian --pedantic -I --fail-on error,warning,pedantic "${deb%.deb}.changes"
    ;;
demo)
    need_packages
    build build
    demo=$root/demo
    if [ ! -e "$demo/NAME2.DAT" ]; then
        mkdir -p "$demo"
        build/tools/tolmir-gen --seed 1 --names 400 --individuals 3000 --marriages 1000 \
            --real-surnames \
            --prefix-list --dictionary "$demo"
    fi
    exec build/tolmir "$demo"
    ;;
*)
    echo "usage: $0 test | demo | sanitize | tsan | fuzz [SECONDS] | package | windows | format" >&2
    exit 2
    ;;
esac
