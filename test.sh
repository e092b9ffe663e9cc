#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
echo "==> Checking packages (the first run installs them and may take minutes)"
"$here/scripts/install-deps.sh"
echo "==> Building"
"$here/scripts/build.sh"
echo "==> Testing"
cd "$here/build"
ctest --output-on-failure --timeout 600 "$@"
