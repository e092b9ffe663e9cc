#!/usr/bin/env bash
# Installs a built package into a fresh Debian 12 (debootstrap, minbase) and checks there,
# as root: a start of the program on a list writes nothing under /usr and makes its
# working copy in the state folder; without a display it says so in one line and ends
# with status 2. Not run by the tests: it needs root, the network and a few minutes.
#   tests/install/check-clean-system.sh numira_<version>_<arch>.deb [MIRROR]
set -euo pipefail
deb=$(realpath "$1")
mirror=${2:-http://deb.debian.org/debian}
[ "$(id -u)" -eq 0 ] || { echo "run this as root" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "needs debootstrap: scripts/install-deps.sh package" >&2; exit 2; }

system=$(mktemp -d)
cleanup() {
  umount "$system/proc" "$system/dev" 2>/dev/null || true
  rm -rf --one-file-system "$system"
}
trap cleanup EXIT
echo "==> A fresh Debian 12 in $system (log: $system.log)"
debootstrap --variant=minbase bookworm "$system" "$mirror" >"$system.log" 2>&1 ||
  { tail -n 40 "$system.log" >&2; exit 1; }
mount --bind /proc "$system/proc"
mount --bind /dev "$system/dev"
cp /etc/resolv.conf "$system/etc/resolv.conf"
cp "$deb" "$system/tmp/numira.deb"
echo "==> Installing $(basename "$deb") with what it depends on and recommends"
chroot "$system" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
  bash -c 'apt-get update -q && apt-get install -y -q /tmp/numira.deb' >>"$system.log" 2>&1 ||
  { tail -n 40 "$system.log" >&2; exit 1; }

cat >"$system/tmp/check.sh" <<'EOF'
set -u
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
usr_state() { (cd /usr && find . -printf '%P %y %m %s %T@\n' | sort); }
mkdir -p /root/lists
cp /usr/share/doc/numira/examples/sample.nrq /root/lists/keys.nrq
before=$(usr_state)
QT_QPA_PLATFORM=offscreen numira /root/lists/keys.nrq >/tmp/numira.log 2>&1 &
pid=$!
for _ in $(seq 300); do
  compgen -G "/root/.local/state/Numira/keys.nrq*.rev" >/dev/null && break
  sleep 0.1
done
compgen -G "/root/.local/state/Numira/keys.nrq*.rev" >/dev/null ||
  fail "no working copy in /root/.local/state/Numira: $(cat /tmp/numira.log)"
kill "$pid"
wait "$pid" 2>/dev/null
[ "$(usr_state)" = "$before" ] || fail "written under /usr: $(diff <(echo "$before") <(usr_state))"
message=$(env -u DISPLAY -u WAYLAND_DISPLAY numira 2>&1)
status=$?
[ "$status" -eq 2 ] || fail "without a display the status is $status"
[ "$(echo "$message" | wc -l)" -eq 1 ] || fail "without a display: $message"
[ "$failures" -eq 0 ] || exit 1
echo "nothing written under /usr; the working copy in /root/.local/state/Numira; without a display: $message"
EOF
echo "==> Starting the installed program as root"
chroot "$system" env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 bash /tmp/check.sh
