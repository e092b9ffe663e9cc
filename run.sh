#!/usr/bin/env bash
# Installs what building and running need, builds the program and the command line, and
# starts the program with the optional list path. Each phase prints one line; its own
# output goes to a log file under build/logs, shown when the phase fails.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/scripts/phase.sh"
phase "Checking packages (the first run installs them and may take minutes)" packages.log \
  "$here/scripts/install-deps.sh" build run
phase "Building" build.log "$here/scripts/build.sh" numira numira-cli
echo "==> Starting Numira"
exec "$here/build/src/app/numira" "$@"
