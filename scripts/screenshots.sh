#!/usr/bin/env bash
# Takes the README's pictures of the window into docs/screenshots/: the main window with
# the sample list open, search mode, the About panel and the add-entry dialog. The real
# window is driven by a small tool (tools/screenshots) on a virtual X display, so no
# desktop session is needed; the pictures are in English whatever the machine's language.
#
#   scripts/screenshots.sh [LIST_FILE]      (default: examples/sample.nrq)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
list="${1:-$here/examples/sample.nrq}"

"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"

out="$here/docs/screenshots"
mkdir -p "$out"
LC_ALL=C.UTF-8 LANGUAGE= QT_QPA_PLATFORM=xcb \
  xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" \
  "$here/build/tools/screenshots/numira-screenshots" "$out" "$list"
