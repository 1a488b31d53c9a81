#!/usr/bin/env bash
# ./run.sh       set up, build and start the monitor
# ./run.sh test  set up, build and run every test (normal and sanitizer builds, fuzz smoke)
# ./run.sh fuzz [seconds [runs]]  run every fuzz target longer (default 600 s or 10 million inputs)
# ./run.sh format-check  fail on a source file that clang-format would change
# ./run.sh package  set up, build and make the Debian package build/tarmon_<version>_<arch>.deb
# ./run.sh default-build  build the tree as the README's plain CMake commands do (CMake's default
#                   generator) in build-default/
# With CI=true in the environment every build treats warnings as errors.
set -euo pipefail
cd "$(dirname "$0")"
# Builds of other clones of the tree share the compiler cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
WERROR=$([ "${CI:-}" = true ] && echo ON || echo OFF)

PACKAGES=(cmake ninja-build g++ pkg-config
          qt6-base-dev qt6-svg-dev libqt6svg6 libtelnet-dev libvterm-dev libsnmp-dev
          snmpd snmp ccache clang clang-format libclang-rt-14-dev xvfb xauth fonts-dejavu-core
          libxcb-damage0-dev poppler-utils
          qt6-translations-l10n libqt6sql6-sqlite sqlite3
          python3-pyatspi at-spi2-core dbus-daemon dbus-bin
          prometheus-cpp-dev prometheus chromium
          libmosquitto-dev mosquitto mosquitto-clients openssl
          libcurl4-openssl-dev python3-aiosmtpd
          lintian desktop-file-utils appstream dpkg-dev file systemd)

setup() {
    local missing=() p
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null; then
            sudo=(sudo)
        else
            echo "run.sh: these Debian packages are missing and neither root nor sudo is available:" >&2
            echo "  ${missing[*]}" >&2
            exit 1
        fi
    fi
    echo "run.sh: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update
    "${sudo[@]}" apt-get install -y --no-install-recommends "${PACKAGES[@]}"
}

# build <dir> [cmake options...]
build() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja -DTARMON_WERROR="$WERROR" "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)"
}

# The normal build, which the Debian package is made from: its program looks for its installed
# files under /usr, where the package puts them.
build_normal() {
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr
}

build_fuzz() {
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_COMPILER=clang -DTARMON_FUZZ=ON -DTARMON_WERROR="$WERROR" >/dev/null
    cmake --build build-fuzz --target fuzz_targets -j "$(nproc)"
}

# The files of the format target in CMakeLists.txt.
format_check() {
    find src tests tools fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run --Werror
}

run_tests() {
    local dir=$1
    (cd "$dir" && ctest --output-on-failure -j "$(nproc)" --timeout 300)
}

setup
case "${1:-}" in
test)
    export QT_QPA_PLATFORM=offscreen
    status=0
    # With CI=true, as root, the tests include the Debian package's (packaging/test-package.sh).
    build_normal
    run_tests build || status=1
    build build-asan -DCMAKE_BUILD_TYPE=Debug -DTARMON_SANITIZE=address
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        run_tests build-asan || status=1
    build build-tsan -DCMAKE_BUILD_TYPE=Debug -DTARMON_SANITIZE=thread -DTARMON_TSAN_ONLY=ON
    TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp" run_tests build-tsan || status=1
    # Every parser of outside input, a few seconds each from its corpus.
    if build_fuzz; then fuzz/run.sh build-fuzz 5 || status=1; else status=1; fi
    exit $status
    ;;
format-check)
    format_check
    ;;
fuzz)
    build_fuzz
    FUZZ_MAX_RUNS=${3:-10000000} exec fuzz/run.sh build-fuzz "${2:-600}"
    ;;
default-build)
    cmake -S . -B build-default -DTARMON_WERROR="$WERROR" >/dev/null
    cmake --build build-default -j "$(nproc)"
    ;;
package)
    build_normal
    (cd build && cpack -G DEB)
    ;;
"")
    build_normal
    exec tools/demo/demo.sh build
    ;;
*)
    echo "usage: ./run.sh [test | format-check | fuzz [seconds [runs]] | package | default-build]" >&2
    exit 2
    ;;
esac
