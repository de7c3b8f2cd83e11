#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang-16 and runs them all at once, each for
# FUZZ_SECONDS (default 30) on a copy of its seed corpus, so the seeds in the repository stay
# as they are. A crash, a leak, a sanitizer report or a time-out of any target fails the script;
# the input that caused it is kept in the target's folder under $BUILD_DIR/fuzz-runs. The build
# compiles the whole code base (GTK boxes and tests included) with clang-16 and warnings as
# errors, so that it keeps building with both compilers.
# Usage: scripts/fuzz.sh [target...]   (default: every target)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-30}
CC=clang-16 CXX=clang++-16 cmake -S . -B "$build" -DZELQROTUM_FUZZ=ON -DZELQROTUM_SANITIZE=ON \
  -DZELQROTUM_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The targets' scratch files go to a memory file system where there is one, so that the error
# log's flush to disk does not set the pace.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in tests/fuzz/*_fuzz.cpp; do
    name=${source##*/}
    targets+=("${name%_fuzz.cpp}")
  done
fi
runs="$build/fuzz-runs"
rm -rf "$runs"
pids=()
for target in "${targets[@]}"; do
  work="$runs/$target"
  mkdir -p "$work/found"
  cp -r "tests/fuzz/corpus/$target" "$work/corpus"
  dictionary=()
  [ ! -f "tests/fuzz/$target.dict" ] || dictionary=(-dict="tests/fuzz/$target.dict")
  "$build/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/found/" "${dictionary[@]}" "$work/corpus" \
    >"$work/log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${targets[$i]}: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' \
      "$runs/${targets[$i]}/log" | grep -o '[0-9]*$') inputs, no fault"
  else
    failed=1
    echo "fuzz ${targets[$i]}: FAULT (inputs in $runs/${targets[$i]}/found)"
    grep -v '^#\|^INFO' "$runs/${targets[$i]}/log" | head -60
  fi
done
exit $failed
