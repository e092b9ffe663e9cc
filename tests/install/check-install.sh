#!/usr/bin/env bash
# Installs the build into a scratch prefix, as `cmake --install` does for a user, and
# checks what a desktop needs from it: every file in its place, a desktop entry and
# metainfo that their validators accept, icons of the sizes their folders name, and a
# list-file type that the desktop's own tools recognise, by extension in any letter case
# and by content alone. Nothing outside the scratch folder is touched.
#   check-install.sh BUILD_DIR
set -euo pipefail
build=$1
app_id=example.quarvel.Numira
type=application/x-numira-list
locked_type=application/x-numira-locked-list

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
share=$prefix/share
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" ||
  { cat "$scratch/install.log" >&2; exit 1; }

# The desktop's view: the scratch prefix is the only system data folder, the home is
# scratch too, and no desktop is running, so xdg-mime asks the shared MIME database.
export HOME=$scratch/home
export XDG_DATA_HOME=$HOME/.local/share XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache
export XDG_DATA_DIRS=$share
unset XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID \
  DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"

desktop=$share/applications/$app_id.desktop
metainfo=$share/metainfo/$app_id.metainfo.xml
for file in bin/numira "${desktop#"$prefix"/}" "${metainfo#"$prefix"/}" \
  share/mime/packages/numira.xml share/man/man1/numira.1.gz \
  share/doc/numira/ReadMe.txt share/doc/numira/examples/sample.nrq \
  share/doc/numira/copyright share/doc/numira/changelog.gz \
  share/icons/hicolor/scalable/apps/$app_id.svg \
  share/icons/hicolor/scalable/mimetypes/application-x-numira-list.svg \
  share/icons/hicolor/scalable/mimetypes/application-x-numira-locked-list.svg; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done
[ -x "$prefix/bin/numira" ] || fail "the program is not executable"

# Each PNG is as large as its folder says; its width and height are in the header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }'; }
for size in 16 24 32 48 64 128 256; do
  for icon in apps/$app_id mimetypes/application-x-numira-list \
    mimetypes/application-x-numira-locked-list; do
    png=$share/icons/hicolor/${size}x$size/$icon.png
    if [ ! -f "$png" ]; then
      fail "no ${size}x$size icon $icon.png"
    elif [ "$(png_size "$png")" != "${size}x$size" ]; then
      fail "$icon.png in ${size}x$size is $(png_size "$png")"
    fi
  done
done

# The desktop entry: valid, and it names the program, the icon and the list type.
if ! out=$(desktop-file-validate "$desktop" 2>&1) || [ -n "$out" ]; then
  fail "desktop-file-validate: $out"
fi
for line in "Exec=numira %f" "Icon=$app_id" "MimeType=$type;$locked_type;"; do
  grep -qxF "$line" "$desktop" || fail "desktop entry lacks: $line"
done
for key in Name GenericName Comment Categories; do
  grep -q "^$key=." "$desktop" || fail "desktop entry lacks $key"
done
grep -q "^X-Numira-PerUser" "$desktop" && fail "the installed entry is marked as per-user"

# The metainfo: valid without the network, and about the same program.
out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
grep -qF "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $app_id.desktop"
grep -q '<release version="[0-9]' "$metainfo" || fail "the metainfo has no release version"

gzip -t "$share/man/man1/numira.1.gz" || fail "the manual page is no gzip file"
zcat "$share/man/man1/numira.1.gz" | grep -q '^\.TH NUMIRA 1' || fail "the manual page has no title"

# The list-file type, as the desktop sees it once its caches are built.
update-mime-database "$share/mime"
update-desktop-database "$share/applications"
printf 'NRQ^Sample~KEY-1~Maker~OS~1\xa8' >"$scratch/list without extension"
printf 'NRQ^Sample~KEY-1~Maker~OS~1\xa8' >"$scratch/capitals.NRQ"
printf 'plain words\n' >"$scratch/notes"
for file in "list without extension" capitals.NRQ; do
  got=$(xdg-mime query filetype "$scratch/$file" 2>&1) || true
  [ "$got" = "$type" ] || fail "xdg-mime takes '$file' for: $got"
done
got=$(xdg-mime query filetype "$share/doc/numira/examples/sample.nrq" 2>&1) || true
[ "$got" = "$type" ] || fail "xdg-mime takes the sample list for: $got"
got=$(xdg-mime query filetype "$scratch/notes" 2>&1) || true
[ "$got" != "$type" ] || fail "xdg-mime takes a text file for a list"
got=$(xdg-mime query default "$type" 2>&1) || true
[ "$got" = "$app_id.desktop" ] || fail "xdg-mime opens lists with: $got"
# A locked list is ours too, not any OpenPGP file's.
printf '\x8c\x0d\x04\x09\x03\x03' >"$scratch/keys.nrq.gpg"
got=$(xdg-mime query filetype "$scratch/keys.nrq.gpg" 2>&1) || true
[ "$got" = "$locked_type" ] || fail "xdg-mime takes a locked list for: $got"
got=$(xdg-mime query default "$locked_type" 2>&1) || true
[ "$got" = "$app_id.desktop" ] || fail "xdg-mime opens locked lists with: $got"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installed and checked: $(find "$prefix" -type f | wc -l) files"
