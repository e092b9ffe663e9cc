#!/usr/bin/env bash
# Runs one fuzzer for a number of seconds: scripts/fuzz.sh TARGET SECONDS [libFuzzer options]
# TARGET is one of the targets tests/fuzz/CMakeLists.txt lists (NUMIRA_FUZZ_TARGETS). Builds
# the fuzzers with clang, libFuzzer and the address and undefined-behaviour sanitizers into
# build-fuzz/ first. New inputs go to build-fuzz/corpus/TARGET, starting from the stored ones
# in tests/fuzz/corpus/TARGET; a finding is written to build-fuzz/ as crash-* (or leak-*,
# timeout-*) and ends the run with an error.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build-fuzz"
# The names of the list, one a line: "  NAME:CHECK".
targets=$(sed -n '/^set(NUMIRA_FUZZ_TARGETS/,/^)/s/^ *\([a-z0-9_]*\):[A-Za-z0-9_]*$/\1/p' \
  "$here/tests/fuzz/CMakeLists.txt" | tr '\n' ' ')
targets=${targets% }
if [ -z "$targets" ]; then
  echo "no fuzz targets found in tests/fuzz/CMakeLists.txt" >&2
  exit 2
fi
if [ $# -lt 2 ]; then
  echo "usage: $0 TARGET SECONDS [libFuzzer options]; TARGET is one of: $targets" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
case " $targets " in
  *" $target "*) ;;
  *) echo "unknown target: $target (one of: $targets)" >&2; exit 2 ;;
esac
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DNUMIRA_FUZZ=ON
fi
cmake --build "$build" --target "fuzz_$target"
work="$build/corpus/$target"
mkdir -p "$work"
cd "$build"
# The checks work in a scratch folder of their own, in memory where the system has a place
# for it: their syncs then cost nothing, and a run makes several times the inputs.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
# libFuzzer's own leak check stays on.
exec "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
  -max_len=65536 "$@" "$work" "$here/tests/fuzz/corpus/$target"
