#!/usr/bin/env bash
# Builds the whole suite with the address and undefined-behaviour sanitizers into build-asan/
# and runs it there: every test, the replay of the stored fuzz inputs (tst_fuzzcorpus) among
# them. A leak, an overflow or undefined behaviour fails the test that meets it. Extra
# arguments go to ctest (say -R NAME).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build-asan"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUMIRA_SANITIZE=ON
fi
# A compiler under the sanitizers takes up to about 1.5 GB: no more jobs than memory holds.
jobs=$(nproc)
avail_kb=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo)
fit=$((avail_kb / 1500000))
[ "$fit" -ge 1 ] || fit=1
[ "$fit" -lt "$jobs" ] && jobs=$fit
cmake --build "$build" --parallel "$jobs"
# Stop at the first fault with its stack, so that the failing test shows it.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
cd "$build"
ctest --output-on-failure --timeout 1200 --parallel "$(nproc)" "$@"
