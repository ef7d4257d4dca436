#!/usr/bin/env bash
# Installs what building and running need, when missing, builds the program and
# kesp-initdb (no tests, no benchmarks) and starts Kesp on the local database
# build/data.dat.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DKESP_BUILD_TESTS=OFF -DKESP_WARNINGS_AS_ERRORS=OFF
exec build/kesp "$@"
