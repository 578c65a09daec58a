#!/usr/bin/env bash
# Set-up and build entry point.
#   ./run.sh example   build, then run the qel tool on a bundled example structure file
#   ./run.sh test      build with warnings as errors, then run the whole test suite
#   ./run.sh asan      the test suite under AddressSanitizer + UndefinedBehaviorSanitizer
#   ./run.sh deps      only install the packages the build needs
# Missing Debian packages are installed with apt-get when run as root; otherwise the
# script names them and stops.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libcairo2-dev libpng-dev
          libeigen3-dev libcli11-dev nlohmann-json3-dev fonts-dejavu-core qt6-base-dev
          pybind11-dev python3-dev python3-distributed python3-fsspec python3-pytest libinchi-dev)
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

deps() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
    else
        echo "missing packages: ${missing[*]}" >&2
        echo "install them with: sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
}

build() {  # build <dir> [cmake args...]
    local dir=$1; shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQEL_WERROR=ON "$@" >/dev/null
    cmake --build "$dir" -j "$JOBS"
}

case "${1:-test}" in
    deps) deps ;;
    example)
        deps
        build build
        ./build/tools/qel/qel info examples/drugs.sdf
        ;;
    test)
        deps
        build build
        ctest --test-dir build --output-on-failure -j "$JOBS"
        ;;
    asan)
        deps
        build build-asan -DQEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_BUILD_BENCH=OFF
        ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
            ctest --test-dir build-asan --output-on-failure -j "$JOBS"
        ;;
    *) echo "usage: $0 example|test|asan|deps" >&2; exit 2 ;;
esac
