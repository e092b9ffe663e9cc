#!/usr/bin/env bash
# Builds the Debian package numira_<version>_<arch>.deb into the given folder (the
# repository's top folder by default), after installing what is missing and building.
# Install it with: apt install ./numira_<version>_<arch>.deb
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$here}")"
. "$here/scripts/phase.sh"
phase "Checking packages (the first run installs them and may take minutes)" packages.log \
  "$here/scripts/install-deps.sh"
phase "Building" build.log "$here/scripts/build.sh"
echo "==> Packaging"
mkdir -p "$out"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
(cd "$here/build" && cpack -B "$scratch" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log" >&2; exit 1; }
for deb in "$scratch"/*.deb; do
  mv "$deb" "$out/"
  echo "$out/$(basename "$deb")"
done
