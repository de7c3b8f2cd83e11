#!/usr/bin/env bash
# Installs the dependencies, builds with warnings as errors and runs every test.
# BUILD_DIR and CMAKE_ARGS choose another build (the sanitizer build of CI uses them).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DZELQROTUM_WERROR=ON ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
