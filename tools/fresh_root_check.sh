#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Tries Quilvane as a new user would on a fresh Debian 12 machine: a minimal
# Debian 12 root is made with debootstrap in a folder and entered with chroot
# (no display there, no /sys, so no serial device of this machine is seen).
# Run as root; it takes several minutes and needs Debian's package mirror.
#
# Usage: tools/fresh_root_check.sh package [DEB]
#          installs DEB (default: the one tools/package.sh makes) with apt,
#          starts quilvane headless on Xvfb with the device simulator as COM1,
#          saves a picture of the display, then removes the package and lists
#          anything it left behind.
#        tools/fresh_root_check.sh first-command
#          copies the committed tree in and times the README's first command
#          (bash tools/run.sh) there, from an empty machine to the picture.
# Results (picture, logs, times) go to build-fresh-root/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode="${1:-}"
case "$mode" in
  package) deb="${2:-$(ls "$root"/build-deb/quilvane_*_amd64.deb 2>/dev/null | tail -n1)}" ;;
  first-command) ;;
  *)
    sed -n '2,16p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
    exit 2
    ;;
esac
if [ "$(id -u)" -ne 0 ]; then
  echo "fresh root: run as root (debootstrap and chroot need it)" >&2
  exit 1
fi
mirror="${QV_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
out="$root/build-fresh-root"
mkdir -p "$out"
base="$out/bookworm-minbase.tar"
chroot_dir="$(mktemp -d /var/tmp/quilvane-fresh-root.XXXXXX)"

mounted=()
cleanup() {
  # Whatever still runs inside (a program the check started) ends first,
  # then the mounts go, deepest first, then the folder.
  local pid
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    if [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$chroot_dir" ]; then
      kill -KILL "$pid" 2>/dev/null || true
    fi
  done
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
  done
  if ! grep -q " $chroot_dir" /proc/mounts; then rm -rf --one-file-system "$chroot_dir"; fi
}
trap cleanup EXIT

# A minimal Debian 12 root, made once and kept as a tar so that each check
# starts from the same untouched state.
if [ ! -s "$base" ]; then
  apt_get_missing=()
  command -v debootstrap >/dev/null || apt_get_missing+=(debootstrap)
  if ((${#apt_get_missing[@]})); then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${apt_get_missing[@]}"
  fi
  echo "fresh root: debootstrap of Debian 12 (minbase) from $mirror"
  nice debootstrap --variant=minbase bookworm "$chroot_dir" "$mirror" >"$out/debootstrap.log" 2>&1
  tar -C "$chroot_dir" -cf "$base.part" . && mv "$base.part" "$base"
else
  tar -C "$chroot_dir" -xf "$base"
fi

# The root of a file system, which everyone may enter (mktemp made it private).
chmod 755 "$chroot_dir"
cp /etc/resolv.conf "$chroot_dir/etc/resolv.conf"
mount -t proc proc "$chroot_dir/proc" && mounted+=("$chroot_dir/proc")
# Pseudo-terminals of its own for the device simulator.
mkdir -p "$chroot_dir/dev/pts"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$chroot_dir/dev/pts" &&
  mounted+=("$chroot_dir/dev/pts")
rm -f "$chroot_dir/dev/ptmx"
ln -s pts/ptmx "$chroot_dir/dev/ptmx"
for node in null zero full random urandom tty; do
  if [ ! -c "$chroot_dir/dev/$node" ]; then
    rm -f "$chroot_dir/dev/$node"
    touch "$chroot_dir/dev/$node"
    mount --bind "/dev/$node" "$chroot_dir/dev/$node" && mounted+=("$chroot_dir/dev/$node")
  fi
done
mkdir -p "$chroot_dir/dev/shm"
mount -t tmpfs -o mode=1777 shm "$chroot_dir/dev/shm" && mounted+=("$chroot_dir/dev/shm")

# Runs a command in the fresh root as its root user, with no display and a
# plain environment, as a login on a new machine would have it.
in_root() {
  nice chroot "$chroot_dir" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

if [ "$mode" = first-command ]; then
  git -C "$root" archive --format=tar --prefix=quilvane/ HEAD | tar -C "$chroot_dir/root" -xf -
  echo "fresh root: bash tools/run.sh in a fresh Debian 12 root (log: $out/first-command.log)"
  start=$(date +%s)
  status=0
  in_root bash -c 'cd /root/quilvane && bash tools/run.sh' >"$out/first-command.log" 2>&1 || status=$?
  seconds=$(($(date +%s) - start))
  if [ "$status" -ne 0 ]; then
    tail -n 30 "$out/first-command.log" >&2
    echo "fresh root: the first command failed (status $status) after ${seconds} s" >&2
    exit 1
  fi
  cp "$chroot_dir/root/quilvane/build/quilvane-screen.png" "$out/first-command.png"
  echo "fresh root: the first command took ${seconds} s ($((seconds / 60)) min $((seconds % 60)) s); picture: $out/first-command.png"
  exit 0
fi

# package: install with apt as a user would, start, picture, remove.
if [ -z "$deb" ] || [ ! -f "$deb" ]; then
  echo "fresh root: no package; make one with tools/package.sh" >&2
  exit 1
fi
cp "$deb" "$chroot_dir/root/"
deb_name="$(basename "$deb")"
# A desktop user, not root, runs the program, as on a real machine; what it
# keeps in its home is the user's, which a package removal leaves alone.
in_root useradd --create-home --groups dialout tester
find "$chroot_dir" -xdev \( -path "$chroot_dir/proc" -o -path "$chroot_dir/dev" -o \
  -path "$chroot_dir/var/cache" -o -path "$chroot_dir/var/lib" -o -path "$chroot_dir/var/log" -o \
  -path "$chroot_dir/tmp" -o -path "$chroot_dir/root" -o -path "$chroot_dir/home" \) -prune -o -print |
  sed "s|^$chroot_dir||" | sort >"$out/files-before.txt"
in_root dpkg-query -W -f='${Package}\n' | sort >"$out/packages-before.txt"
start=$(date +%s)
echo "fresh root: apt-get install ./$deb_name (log: $out/package.log)"
in_root bash -c "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /root/$deb_name" \
  >"$out/package.log" 2>&1 || {
  tail -n 30 "$out/package.log" >&2
  echo "fresh root: the package did not install" >&2
  exit 1
}
echo "fresh root: installed in $(($(date +%s) - start)) s"
in_root quilvane --version | tee -a "$out/package.log"

# The program on a virtual display, the simulator as COM1, as tools/run.sh
# does it without a display; Xvfb and the picture tools come from Debian too.
in_root bash -c 'DEBIAN_FRONTEND=noninteractive apt-get install -y -qq xvfb x11-apps netpbm' \
  >>"$out/package.log" 2>&1
cp "$root/tools/virtual_display.sh" "$chroot_dir/home/tester/"
# A network namespace of its own: X clients reach the display by an abstract
# socket, which would otherwise be shared with this machine's X servers.
nice unshare --net chroot --userspec=tester:tester "$chroot_dir" /usr/bin/env -i HOME=/home/tester TERM=dumb \
  LANG=C.UTF-8 PATH=/usr/bin:/bin bash -s >>"$out/package.log" 2>&1 <<'EOF'
set -euo pipefail
cd ~
work="$(mktemp -d)"
source ./virtual_display.sh
start_virtual_display "$work"
coproc SIMULATOR { exec qv_devsim talker 2>/dev/null; }
read -r -t 5 device <&"${SIMULATOR[0]}"
QUILVANE_PORTS="COM1=$device" QT_QPA_PLATFORM=xcb quilvane &
app=$!
sleep 4
kill -0 "$app"
save_display_picture ~/quilvane-screen.png
kill -TERM "$app"
wait "$app"
echo "quilvane ended with status $?"
kill "$virtual_display_pid"
EOF
cp "$chroot_dir/home/tester/quilvane-screen.png" "$out/package.png"
echo "fresh root: picture of the installed program: $out/package.png"

in_root bash -c 'DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quilvane xvfb x11-apps netpbm &&
  DEBIAN_FRONTEND=noninteractive apt-get autoremove --purge -y -qq' >>"$out/package.log" 2>&1
rm -f "$chroot_dir/root/$deb_name"
find "$chroot_dir" -xdev \( -path "$chroot_dir/proc" -o -path "$chroot_dir/dev" -o \
  -path "$chroot_dir/var/cache" -o -path "$chroot_dir/var/lib" -o -path "$chroot_dir/var/log" -o \
  -path "$chroot_dir/tmp" -o -path "$chroot_dir/root" -o -path "$chroot_dir/home" \) -prune -o -print |
  sed "s|^$chroot_dir||" | sort >"$out/files-after.txt"
# What apt keeps by its own rules (a package another one still suggests) is
# that package's file, and systemd's postinst leaves the machine's identity
# and runtime folders; the rest would be ours.
left="$(comm -13 "$out/files-before.txt" "$out/files-after.txt" |
  grep -vE '^/run(/|$)|^/etc/(machine-id|mtab)$' |
  while read -r file; do in_root dpkg-query -S "$file" >/dev/null 2>&1 || echo "$file"; done)"
kept="$(comm -13 "$out/packages-before.txt" <(in_root dpkg-query -W -f='${Package}\n' | sort))"
if [ -n "$kept" ]; then echo "fresh root: apt kept these packages: $(echo $kept)"; fi
if [ -n "$left" ]; then
  echo "fresh root: after removal these files are left:" >&2
  echo "$left" >&2
  exit 1
fi
echo "fresh root: removal left no file behind"
