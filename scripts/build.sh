#!/usr/bin/env bash
# Configures and builds Kesp into build/ (the program, kesp-initdb, the tests
# unless -DKESP_BUILD_TESTS=OFF is given, and, when missing, build/data.dat).
# Extra arguments go to cmake. ccache, where installed, keeps rebuilds short.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
cmake --build build -j"$(nproc)"
