#!/usr/bin/env bash
# Installs what building, running and the tests need, builds everything, and runs every
# test through CTest. The set-up phases print one line each, their own output going to a
# log file under build/logs that is shown when they fail; the tests report as CTest does.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/scripts/phase.sh"
phase "Checking packages (the first run installs them and may take minutes)" packages.log \
  "$here/scripts/install-deps.sh" build run test package
phase "Building" build.log "$here/scripts/build.sh"
echo "==> Testing"
cd "$here/build"
ctest --output-on-failure --timeout 600 "$@"
