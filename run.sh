#!/usr/bin/env bash
# Set-up and build entry point.
#   ./run.sh example   build the qel tool alone (no tests, benchmarks, Qt or Python), then run
#                      it on a bundled example structure file
#   ./run.sh test      build with warnings as errors, then run the whole test suite
#   ./run.sh asan      the test suite under AddressSanitizer + UndefinedBehaviorSanitizer
#   ./run.sh format    check the C++ sources with clang-format-14 (cmake/QelFormat.cmake)
#   ./run.sh deps      only install the packages the build needs
# Missing Debian packages are installed with apt-get when run as root; otherwise the
# script names them and stops.
set -euo pipefail
cd "$(dirname "$0")"

# What the library and the tool need, then what the tests, benchmarks, widgets and the Python
# module need besides.
TOOL_PACKAGES=(cmake g++ make pkg-config libcairo2-dev libpng-dev libeigen3-dev libcli11-dev
               nlohmann-json3-dev fonts-dejavu-core libinchi-dev zlib1g-dev)
PACKAGES=("${TOOL_PACKAGES[@]}" libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev
          pybind11-dev python3-dev python3-distributed python3-fsspec python3-pytest)
# Only for the format check.
FORMAT_PACKAGES=(cmake git clang-format-14)
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

deps() {  # deps [package...]: the build's packages unless others are named
    local wanted=("$@") missing=()
    [ ${#wanted[@]} -eq 0 ] && wanted=("${PACKAGES[@]}")
    for p in "${wanted[@]}"; do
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

configure() {  # configure <dir> [cmake args...]
    local dir=$1; shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQEL_WERROR=ON "$@" >/dev/null
}

build() {  # build <dir> [cmake args...]: everything, the parts that 'example' leaves out too
    local dir=$1; shift
    configure "$dir" -DQEL_BUILD_TESTS=ON -DQEL_BUILD_BENCH=ON -DQEL_BUILD_QT=ON \
        -DQEL_BUILD_PYTHON=ON "$@"
    cmake --build "$dir" -j "$JOBS"
}

case "${1:-test}" in
    deps) deps ;;
    example)
        deps "${TOOL_PACKAGES[@]}"
        # The same build directory as 'test', with the parts the tool does not need switched
        # off; 'test' switches them on again and builds on what is there.
        configure build -DQEL_BUILD_TESTS=OFF -DQEL_BUILD_BENCH=OFF -DQEL_BUILD_QT=OFF \
            -DQEL_BUILD_PYTHON=OFF
        cmake --build build -j "$JOBS" --target qel_tool
        ./build/tools/qel/qel info examples/drugs.sdf
        ;;
    test)
        deps
        build build
        ctest --test-dir build --output-on-failure -j "$JOBS"
        ;;
    asan)
        deps
        # -O1: the instrumented code stays fast enough for the suite and compiles in about
        # half the time of -O2.
        build build-asan -DQEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_BUILD_BENCH=OFF \
            -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG"
        ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
            ctest --test-dir build-asan --output-on-failure -j "$JOBS"
        ;;
    format)
        deps "${FORMAT_PACKAGES[@]}"
        cmake -DSOURCE_DIR="$PWD" -DMODE=check -P cmake/QelFormat.cmake
        ;;
    *) echo "usage: $0 example|test|asan|format|deps" >&2; exit 2 ;;
esac
