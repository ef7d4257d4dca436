#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package build/kesp_VERSION_ARCH.deb
# (install it with `apt-get install ./build/kesp_*.deb`).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --package
scripts/build.sh
cd build
cpack -G DEB
