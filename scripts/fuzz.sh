#!/usr/bin/env bash
# Runs one fuzzer for a number of seconds: scripts/fuzz.sh TARGET SECONDS [libFuzzer options]
# TARGET is open, import, exchange or settings. Builds the fuzzers with clang, libFuzzer and the
# address and undefined-behaviour sanitizers into build-fuzz/ first. New inputs go to
# build-fuzz/corpus/TARGET, starting from the stored ones in tests/fuzz/corpus/TARGET;
# a finding is written to build-fuzz/ as crash-* and ends the run with an error.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 open|import|exchange|settings SECONDS [libFuzzer options]" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build-fuzz"
case "$target" in
  open|import|exchange|settings) ;;
  *) echo "unknown target: $target (open, import, exchange or settings)" >&2; exit 2 ;;
esac
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DNUMIRA_FUZZ=ON
fi
cmake --build "$build" --target "fuzz_$target"
work="$build/corpus/$target"
mkdir -p "$work"
cd "$build"
# The checks work in a scratch folder of their own; libFuzzer's own leak check stays on.
exec "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
  -max_len=65536 "$@" "$work" "$here/tests/fuzz/corpus/$target"
