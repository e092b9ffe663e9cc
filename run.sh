#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program with the optional list path.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
echo "==> Checking packages (the first run installs them and may take minutes)"
"$here/scripts/install-deps.sh"
echo "==> Building"
"$here/scripts/build.sh"
echo "==> Starting Numira"
exec "$here/build/src/app/numira" "$@"
