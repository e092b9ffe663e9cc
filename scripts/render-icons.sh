#!/usr/bin/env bash
# Renders the desktop icons' PNG sizes from their SVG drawings into desktop/icons, where
# they are kept in the repository. Run it after changing a drawing; it needs
# rsvg-convert (Debian librsvg2-bin), which the build itself does not.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || {
  echo "rsvg-convert is missing: apt-get install --no-install-recommends librsvg2-bin" >&2
  exit 1
}
app_id=example.quarvel.Numira
for size in 16 24 32 48 64 128 256; do
  dir="desktop/icons/hicolor/${size}x${size}"
  mkdir -p "$dir/apps" "$dir/mimetypes"
  rsvg-convert -w "$size" -h "$size" src/app/icons/numira.svg -o "$dir/apps/$app_id.png"
  for type in application-x-numira-list application-x-numira-locked-list; do
    rsvg-convert -w "$size" -h "$size" "desktop/icons/hicolor/scalable/mimetypes/$type.svg" \
      -o "$dir/mimetypes/$type.png"
  done
done
