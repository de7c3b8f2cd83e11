#!/usr/bin/env bash
# Runs the tests of the Windows build (scripts/build-windows.sh) under Wine, in a fresh Wine
# prefix that is removed afterwards. BUILD_DIR chooses another build.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-windows}
source scripts/wine-env.sh
wine_prefix WINEPREFIX
export WINEPREFIX
ctest --test-dir "$build" --output-on-failure -j"${JOBS:-6}"
