#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: SQLite in temporary
# directories and PostgreSQL in a throwaway cluster started for the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
scripts/build.sh -DKESP_BUILD_TESTS=ON -DKESP_WARNINGS_AS_ERRORS=ON
scripts/with-postgres.sh ctest --test-dir build --output-on-failure "$@"
