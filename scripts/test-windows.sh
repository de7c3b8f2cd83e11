#!/usr/bin/env bash
# Runs the tests of the Windows build (scripts/build-windows.sh) under Wine, in a fresh Wine
# prefix that is removed afterwards. BUILD_DIR chooses another build.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-windows}
source scripts/wine-env.sh
wine_prefix WINEPREFIX
export WINEPREFIX
# The end-to-end runs as another account need a prefix that account owns.
if [ "$(id -u)" -eq 0 ]; then
  wine_prefix ZELQROTUM_NOBODY_WINEPREFIX 65534
  export ZELQROTUM_NOBODY_WINEPREFIX
fi
ctest --test-dir "$build" --output-on-failure -j"${JOBS:-6}"
