#!/usr/bin/env bash
# Checks that the C++ sources are formatted with the repository's .clang-format
# (reported as skipped, exit 77, where clang-format is not installed).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "skipped: clang-format not installed"; exit 77; }
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
