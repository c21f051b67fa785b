#!/usr/bin/env bash
# Set-up, build, test and demo in one place.
#   ./dev.sh test        install what is missing, build, run every test
#   ./dev.sh demo        install what is missing, build, open the program on a demo database
#   ./dev.sh sanitize    the whole test suite again under AddressSanitizer and UBSan
#   ./dev.sh tsan        the tests of the layers that run threads under ThreadSanitizer
#   ./dev.sh fuzz [SECS] every libFuzzer target for SECS seconds (default 20)
#   ./dev.sh format      fails when a C++ file of the tree is off .clang-format
#                        (clang-format -i FILE puts it right)
#   ./dev.sh package     the Debian package build/tolmir_VERSION_ARCH.deb, checked by lintian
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

case "${1:-}" in
test)
    need_packages
    build build
    ctest --test-dir build -j "$jobs" --output-on-failure
    ;;
sanitize)
    need_packages
    build build-asan -DTOLMIR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir build-asan -j "$jobs" --output-on-failure
    ;;
tsan)
    need_packages
    build build-tsan -DTOLMIR_THREAD_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    # The run's second threads live in the pipeline; the rotation and the command line's
    # fault, signal and power-loss loops drive whole runs through them.
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
        ctest --test-dir build-tsan -j "$jobs" --output-on-failure \
        -R '^(RecordRewriteTest|NameRunTest|HandedOverViewTest|Ways/CountingTest|Cases/RefusalTest|PipelineTest|RebuildTest|FileRotationTest|Rotation|PowerLoss|StopSignals|Kills|Interactive(Faults|Signals|RunTest)|RecoveryAtStart|RecordFile|BlockFileWriter|ApplyTest|FullDiskTest|Generated/)'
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
    build build
    deb=$(cd build && cpack 2>&1 | sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p')
    [ -n "$deb" ] || { echo "cpack made no package" >&2; exit 1; }
    echo "$deb"
    lintian --fail-on error "$deb"
    ;;
demo)
    need_packages
    build build
    demo=$root/demo
    if [ ! -e "$demo/NAME2.DAT" ]; then
        mkdir -p "$demo"
        build/tools/tolmir-gen --seed 1 --names 400 --individuals 3000 --marriages 1000 \
            --prefix-list --dictionary "$demo"
    fi
    exec build/tolmir "$demo"
    ;;
*)
    echo "usage: $0 test | demo | sanitize | tsan | fuzz [SECONDS] | package | windows | format" >&2
    exit 2
    ;;
esac
