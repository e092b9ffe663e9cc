#!/usr/bin/env bash
# Installs the Debian packages of the groups named (all of them when none is named):
#   build    compiling the program, its tests and tools
#   run      what the program uses while it runs
#   test     what the tests, the fuzzers and the package check run
#   package  making the Debian package and checking it on a fresh system
# ./run.sh asks for build and run, ./test.sh for all. Only missing packages are
# installed, so a second run takes a moment. When another package manager holds the
# lock (an unattended upgrade at boot, say), apt waits for it up to five minutes instead
# of failing.
set -euo pipefail

build=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # The tests' build names Qt's private headers (the accessibility test), and the
  # build configures them with everything else.
  qt6-base-private-dev
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  libsimpleini-dev libcsv-dev nlohmann-json3-dev libminizip-dev libzip-dev zlib1g-dev
  libgpgme-dev libgpgmepp-dev libsodium-dev
)
run=(
  # Qt's own texts in the user's language ("Strg+S" in German, the file dialogs).
  qt6-translations-l10n
  # SVG pictures: the icon theme's scalable ones, and ours where the theme has none.
  libqt6svg6
  # GPGME's engine, for locked lists.
  gnupg
  # The file type's registration, and xdg-open for the About panel's link.
  shared-mime-info desktop-file-utils xdg-utils
  fonts-dejavu-core
)
test=(
  clang libclang-rt-14-dev
  libfile-mimeinfo-perl appstream
  dpkg-dev lintian
  xvfb xauth
  # A private session bus for the test of the screen lock heard over D-Bus.
  dbus-daemon
)
# debootstrap: tests/install/check-clean-system.sh installs the package into a fresh system.
package=(dpkg-dev lintian debootstrap)

groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(build run test package)
packages=()
for group in "${groups[@]}"; do
  case "$group" in
    build) packages+=("${build[@]}") ;;
    run) packages+=("${run[@]}") ;;
    test) packages+=("${test[@]}") ;;
    package) packages+=("${package[@]}") ;;
    *) echo "unknown group: $group (build, run, test or package)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done

[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! sudo -n true 2>/dev/null; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them as root, then run this again:" >&2
    echo "  sudo apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  sudo_cmd=(sudo -n)
fi

lock_wait=300
apt_options=(-q -o "DPkg::Lock::Timeout=$lock_wait")
export DEBIAN_FRONTEND=noninteractive
# apt's messages in English, so that a held lock can be told from other failures.
apt_get=("${sudo_cmd[@]}" env LC_ALL=C apt-get "${apt_options[@]}")

# apt-get install waits for the dpkg lock by itself (DPkg::Lock::Timeout); apt-get
# update takes the package lists' lock, which it does not wait for, so it is tried
# again while that lock is held.
update_lists() {
  local deadline=$((SECONDS + lock_wait)) said="" errors
  errors=$(mktemp)
  while ! "${apt_get[@]}" update 2>"$errors"; do
    if grep -q "Could not get lock" "$errors" && [ "$SECONDS" -lt "$deadline" ]; then
      [ -n "$said" ] || echo "Another package manager holds the package lists; waiting for it (up to $((lock_wait / 60)) minutes)"
      said=1
      sleep 5
      continue
    fi
    cat "$errors" >&2
    rm -f "$errors"
    return 1
  done
  rm -f "$errors"
}

echo "Installing: ${missing[*]} (waits up to $((lock_wait / 60)) minutes if another package manager holds the lock)"
if ! update_lists; then
  echo "Could not update the package lists (see apt's message above); the packages" >&2
  echo "still missing are: ${missing[*]}" >&2
  echo "If another package manager still holds the lock, wait for it to finish; otherwise" >&2
  echo "check the network and /etc/apt/sources.list. Then run this again." >&2
  exit 1
fi
if ! "${apt_get[@]}" install -y --no-install-recommends "${missing[@]}"; then
  still=()
  for p in "${missing[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = "installed" ] || still+=("$p")
  done
  echo "Could not install: ${still[*]:-${missing[*]}} (see apt's message above)." >&2
  echo "If the package lock was still held, wait for the other install to finish;" >&2
  echo "otherwise try: apt-get install --no-install-recommends ${still[*]:-${missing[*]}}" >&2
  echo "Then run this again." >&2
  exit 1
fi
