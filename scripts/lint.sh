#!/usr/bin/env bash
# Fails when a C++ file strays from .clang-format; CI runs it before the build.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
