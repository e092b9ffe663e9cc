#!/usr/bin/env bash
# Builds the Debian package from the build tree with cpack, as scripts/package.sh does,
# into a scratch folder, and checks it: its name and control fields, the dependencies
# dpkg-shlibdeps found, every file a desktop program needs (unpacked with dpkg-deb -x
# into a scratch root, never installed), nothing else, that the program run from there
# writes nothing under /usr (older settings beside it moved out, once), and no lintian
# errors.
#   check-package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
app_id=example.quarvel.Numira
arch=$(dpkg --print-architecture)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; exit 1; }
deb=$scratch/out/numira_${version}_$arch.deb
[ -f "$deb" ] || { echo "FAIL: no $(basename "$deb"); cpack made: $(ls "$scratch/out")" >&2; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = numira ] || fail "package name: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "architecture: $(field Architecture)"
depends=$(field Depends)
for library in libqt6core6 libqt6gui6 libqt6widgets6 libc6 libstdc++6; do
  [[ ",$depends" == *", $library "* || ",$depends" == *",$library "* ]] ||
    fail "Depends lacks $library: $depends"
done

# Not linked, so not found by shlibdeps: the SVG plugin that draws the icons.
[[ "$depends" == *libqt6svg6* ]] || fail "Depends lacks libqt6svg6: $depends"

recommends=$(field Recommends)
for package in xdg-utils qt6-translations-l10n; do
  [[ ", $recommends," == *", $package,"* ]] || fail "Recommends lacks $package: $recommends"
done

root=$scratch/root
dpkg-deb -x "$deb" "$root"
(cd "$root" && find . -type f -printf '%P\n' | sort) >"$scratch/files"
expected=(
  usr/bin/numira
  usr/share/applications/$app_id.desktop
  usr/share/metainfo/$app_id.metainfo.xml
  usr/share/mime/packages/numira.xml
  usr/share/man/man1/numira.1.gz
  usr/share/doc/numira/ReadMe.txt
  usr/share/doc/numira/copyright
  usr/share/doc/numira/changelog.gz
  usr/share/doc/numira/examples/sample.nrq
  usr/share/icons/hicolor/scalable/apps/$app_id.svg
  usr/share/icons/hicolor/scalable/mimetypes/application-x-numira-list.svg
  usr/share/icons/hicolor/scalable/mimetypes/application-x-numira-locked-list.svg
)
for size in 16 24 32 48 64 128 256; do
  expected+=(usr/share/icons/hicolor/${size}x$size/apps/$app_id.png
             usr/share/icons/hicolor/${size}x$size/mimetypes/application-x-numira-list.png
             usr/share/icons/hicolor/${size}x$size/mimetypes/application-x-numira-locked-list.png)
done
for file in "${expected[@]}"; do
  grep -qxF "$file" "$scratch/files" || fail "not in the package: $file"
done
[ -x "$root/usr/bin/numira" ] || fail "the program is not executable"
# Nothing but the program's own files: no tests, no benchmark, nothing outside /usr.
# The command-line tool joins the program once it is built.
extra=$(printf '%s\n' "${expected[@]}" usr/bin/numira-cli usr/share/man/man1/numira-cli.1.gz |
        sort | comm -13 - "$scratch/files")
[ -z "$extra" ] || fail "unexpected files in the package: $extra"

# Run (as root, in CI) from the unpacked package, as a user would start the installed program,
# the program writes nothing under /usr: its settings and working copies go to the XDG
# folders. Until it is stopped, the working copy of the list it opened shows that it ran.
home=$scratch/home
list=$scratch/lists/keys.nrq
mkdir -p "$home" "$(dirname "$list")"
cp "$root/usr/share/doc/numira/examples/sample.nrq" "$list"
usr_state() { (cd "$root/usr" && find . -printf '%P %y %m %s\n' | sort && find . -type f -exec md5sum {} + | sort); }
run_installed() {
  env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
    XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" XDG_DATA_HOME="$home/data" \
    XDG_DATA_DIRS="$root/usr/share" XDG_RUNTIME_DIR="$scratch/runtime" \
    "$root/usr/bin/numira" "$@" >>"$scratch/run.log" 2>&1 &
  local pid=$! waited=0
  until compgen -G "$home/state/Numira/keys.nrq*.rev" >/dev/null || [ "$waited" -ge 300 ]; do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
    waited=$((waited + 1))
  done
  compgen -G "$home/state/Numira/keys.nrq*.rev" >/dev/null ||
    fail "the installed program made no working copy in the state folder: $(cat "$scratch/run.log")"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
mkdir -m 700 "$scratch/runtime"
before=$(usr_state)
run_installed "$list"
[ "$(usr_state)" = "$before" ] || fail "the installed program wrote under /usr: $(diff <(echo "$before") <(usr_state))"
# An older version's settings beside the installed program are read once and moved.
printf '[Main]\nReggedFileTypes=1\nLastFile=%s\n' "$list" >"$root/usr/bin/Numira.ini"
rm -rf "$home/config" "$home/state"
run_installed
[ ! -e "$root/usr/bin/Numira.ini" ] || fail "the older settings were not moved from /usr/bin"
grep -qF "LastFile=$list" "$home/config/Numira/Numira.ini" 2>/dev/null ||
  fail "the older settings did not reach the settings folder"
[ "$(usr_state)" = "$before" ] || fail "moving the older settings left /usr changed: $(diff <(echo "$before") <(usr_state))"

if ! lintian --fail-on error "$deb" >"$scratch/lintian.log" 2>&1 ||
   grep -q '^E:' "$scratch/lintian.log"; then
  fail "lintian reports errors: $(cat "$scratch/lintian.log")"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "$(basename "$deb"): $(wc -l <"$scratch/files") files, depends on: $depends"
grep -v 'root privileges' "$scratch/lintian.log" || true
