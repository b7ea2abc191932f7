#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes a Quilvane Debian package apart and checks it: the files it installs,
# its control fields and dependencies, the desktop entry
# (desktop-file-validate), the AppStream metadata (appstreamcli validate),
# that both name the same id, that the changelog, the metadata's newest
# release, the manual pages and the README carry project(VERSION) wherever
# they name a version, the manual pages (man --warnings), the licence (DEP-5
# copyright, metadata), that root running the installed program writes
# nothing under /usr, and lintian (no errors; its warnings are printed).
# Usage: tools/check_package.sh quilvane_<version>_amd64.deb
# Prints every failure and exits 1 when there is one.
set -euo pipefail
deb="$1"
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=()
fail() { failures+=("$1"); }

dpkg-deb -x "$deb" "$work/root"
field() { dpkg-deb -f "$deb" "$1"; }
version="$(field Version)"
echo "package: $(field Package) $version $(field Architecture), $(du -k "$deb" | cut -f1) KiB"

# The version stands in project(VERSION) alone; every text that names one
# must name that one.
project_version="$(sed -n 's/^project(Quilvane VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")"
[ "$version" = "$project_version" ] ||
  fail "the package's version $version is not project(VERSION) $project_version"
stale="$(grep -noE 'Quilvane [0-9]+\.[0-9]+(\.[0-9]+)*|quilvane_[0-9]+\.[0-9]+(\.[0-9]+)*_' \
  "$source_dir/README.md" | grep -vE "(Quilvane |quilvane_)${project_version//./\\.}_?\$" || true)"
[ -z "$stale" ] || fail "README.md names another version than $project_version: $(echo $stale)"

# The files, each where Debian and the desktop look for it.
app_id=io.github.quilvane.Quilvane
expected=(
  usr/bin/quilvane
  usr/bin/qv_devsim
  "usr/share/applications/$app_id.desktop"
  "usr/share/metainfo/$app_id.metainfo.xml"
  usr/share/man/man1/quilvane.1.gz
  usr/share/man/man1/qv_devsim.1.gz
  usr/share/doc/quilvane/copyright
  usr/share/doc/quilvane/changelog.gz
)
for size in 16 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/quilvane.png")
done
(cd "$work/root" && find . -type f -printf '%P\n' | sort) >"$work/files"
printf '%s\n' "${expected[@]}" | sort >"$work/expected"
missing="$(comm -23 "$work/expected" "$work/files")"
extra="$(comm -13 "$work/expected" "$work/files")"
[ -z "$missing" ] || fail "files missing from the package: $(echo $missing)"
[ -z "$extra" ] || fail "files the package should not have: $(echo $extra)"
for program in quilvane qv_devsim; do
  [ -x "$work/root/usr/bin/$program" ] || fail "usr/bin/$program is not executable"
done

# Dependencies: the libraries as dpkg-shlibdeps found them, and what the
# program needs at run time beyond them.
depends="$(field Depends)"
echo "Depends: $depends"
# The first name of each alternative, one a line.
echo "$depends" | tr ',|' '\n\n' | awk '{print $1}' >"$work/depends"
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins \
  fonts-wqy-microhei; do
  grep -qxF "$package" "$work/depends" || fail "Depends lacks $package"
done
field Recommends | tr ',' '\n' | grep -qx ' *qt6-wayland' || fail "Recommends lacks qt6-wayland"
# The description names every way to reach a port that the program knows.
for word in rfc2217:// tcp:// QUILVANE_PORTS '\[PORTMAP\]' '\[PORT_WATCH\] AUTO_REOPEN' \
  QUILVANE_SETTINGS_DIR XDG_CONFIG_HOME; do
  field Description | tr '\n' ' ' | grep -q -- "$word" || fail "the description does not name $word"
done
for name in Maintainer Section Priority Homepage Description; do
  [ -n "$(field "$name")" ] || fail "the control file has no $name field"
done

# The desktop entry and the metadata, validated, and matched to each other.
desktop="$work/root/usr/share/applications/$app_id.desktop"
metainfo="$work/root/usr/share/metainfo/$app_id.metainfo.xml"
if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
  grep -qx 'Exec=quilvane' "$desktop" || fail "the desktop entry does not start quilvane"
  # Qt's X11 window class is the application name; GNOME matches the window
  # to its launcher by it.
  grep -qx 'StartupWMClass=Quilvane' "$desktop" ||
    fail "the desktop entry has no StartupWMClass=Quilvane"
fi
if [ -f "$metainfo" ]; then
  # --no-net: the screenshots' addresses are not fetched here.
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metadata"
  grep -q "<id>$app_id</id>" "$metainfo" || fail "the metadata's id is not $app_id"
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the metadata does not launch $app_id.desktop"
  grep -q '<binary>quilvane</binary>' "$metainfo" || fail "the metadata does not provide quilvane"
  grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" ||
    fail "the metadata's project_license is not GPL-3.0-or-later"
  for lang in '' ' xml:lang="zh-CN"'; do
    grep -q "<summary$lang>" "$metainfo" || fail "the metadata has no summary${lang:+ in zh-CN}"
    grep -q "<p$lang>" "$metainfo" || fail "the metadata has no description${lang:+ in zh-CN}"
  done
  newest="$(grep -o '<release version="[^"]*"' "$metainfo" | head -n1 | cut -d'"' -f2)"
  [ "$newest" = "$version" ] ||
    fail "the metadata's newest release is '$newest', the package's version $version"
fi
changelog="$work/root/usr/share/doc/quilvane/changelog.gz"
if [ -f "$changelog" ]; then
  top="$(zcat "$changelog" | head -n1)"
  [[ "$top" == "quilvane ($version) "* ]] ||
    fail "the changelog's newest entry is '$top', the package's version $version"
fi

# The manual pages: they must format without a warning and name the version.
for page in quilvane qv_devsim; do
  file="$work/root/usr/share/man/man1/$page.1.gz"
  [ -f "$file" ] || continue
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "$page(1) formats with warnings: $warnings"
  zcat "$file" | grep -q "Quilvane $version" || fail "$page(1) does not name version $version"
  other="$(zcat "$file" | grep -oE 'Quilvane [0-9]+\.[0-9]+(\.[0-9]+)*' | grep -vx "Quilvane $version" || true)"
  [ -z "$other" ] || fail "$page(1) names another version: $other"
done
man_page="$work/root/usr/share/man/man1/quilvane.1.gz"
for word in QUILVANE_PORTS QUILVANE_SETTINGS_DIR XDG_CONFIG_HOME WAYLAND_DISPLAY Quilvan.ini \
  dialout qv_devsim rfc2217:// tcp:// PORTMAP PORT_WATCH AUTO_REOPEN RECEIVE_VIEW HISTORY_LINES \
  CODE_PAGE REMOVE_ESCAPES TIME_STAMPS GPL-3.0-or-later; do
  zcat "$man_page" 2>/dev/null | grep -q -- "$word" || fail "quilvane(1) does not mention $word"
done
# Each option is the first thing under OPTIONS.
[ "$(zcat "$man_page" 2>/dev/null | sed -n '/^\.SH OPTIONS/{n;p;q}')" = ".TP" ] ||
  fail "quilvane(1)'s OPTIONS section does not start with an option"

# The licence: Debian's machine-readable copyright file.
copyright="$work/root/usr/share/doc/quilvane/copyright"
if [ -f "$copyright" ]; then
  head -n1 "$copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
  grep -qx 'License: GPL-3+' "$copyright" || fail "the copyright file does not give GPL-3+"
fi

# Root runs the installed program until it has saved its settings, and
# nothing new may appear under /usr. A private mount namespace lays a writable
# layer holding the package's files over /usr, so that the program runs as
# /usr/bin/quilvane in a folder root may write, and whatever it writes under
# /usr lands in that layer.
root_run_check() {
  local layer="$work/usr-layer" home="$work/root-home"
  mkdir -p "$layer/upper" "$layer/work" "$home"
  cp -a "$work/root/usr/." "$layer/upper/"
  (cd "$layer/upper" && find . | sort) >"$work/usr-before"
  local status=0
  unshare --mount bash -s "$layer" "$home" <<'RUN' >"$work/root-run.log" 2>&1 || status=$?
set -u
mount --make-rprivate / || exit 2
mount -t overlay overlay -o "lowerdir=/usr,upperdir=$1/upper,workdir=$1/work" /usr || exit 2
env -u QUILVANE_SETTINGS_DIR -u XDG_CONFIG_HOME -u DISPLAY -u WAYLAND_DISPLAY \
  -u QUILVANE_PORTS HOME="$2" QT_QPA_PLATFORM=offscreen /usr/bin/quilvane &
pid=$!
# The window runs once the program catches SIGTERM, which closes it as its
# close button does (the settings are saved then).
for _ in $(seq 200); do
  caught="$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)"
  [ -n "$caught" ] && (((0x$caught >> 14) & 1)) && break
  sleep 0.05
done
sleep 1
kill -TERM "$pid"
for _ in $(seq 150); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  kill -KILL "$pid"
  echo "quilvane did not end within 15 s of SIGTERM"
  exit 3
fi
wait "$pid"
RUN
  (cd "$layer/upper" && find . | sort) >"$work/usr-after"
  local written
  written="$(comm -13 "$work/usr-before" "$work/usr-after" | sed 's|^\.|/usr|')"
  if [ "$status" -eq 2 ]; then
    # A container that forbids mounts: said, not passed over in silence.
    echo "skipped: root's run of /usr/bin/quilvane (no layer over /usr here: $(cat "$work/root-run.log"))"
  elif [ "$status" -ne 0 ]; then
    fail "root's run of /usr/bin/quilvane failed (status $status): $(cat "$work/root-run.log")"
  elif [ -n "$written" ]; then
    fail "root's run of /usr/bin/quilvane wrote under /usr: $(echo $written)"
  elif [ ! -f "$home/.config/quilvane/Quilvan.ini" ]; then
    fail "root's run of /usr/bin/quilvane saved no settings in ~/.config/quilvane"
  else
    echo "root ran /usr/bin/quilvane: settings saved in its home, nothing written under /usr"
  fi
}
if [ "$(id -u)" -eq 0 ] && unshare --mount true 2>/dev/null; then
  root_run_check
else
  echo "skipped: root's run of /usr/bin/quilvane (needs root and a mount namespace for a layer over /usr)"
fi

# lintian: errors fail, warnings are shown (the README lists them with the
# reason each is left). Runs as root in CI, which lintian allows with a word.
lintian_out="$work/lintian"
lintian --allow-root --tag-display-limit 0 "$deb" >"$lintian_out" 2>&1 || true
if [ -s "$lintian_out" ]; then
  echo "lintian:"
  sed 's/^/  /' "$lintian_out"
fi
if grep -q '^E: ' "$lintian_out"; then fail "lintian reports errors"; fi
if grep -q '^W: ' "$lintian_out"; then
  known="$(dirname "${BASH_SOURCE[0]}")/../packaging/lintian-warnings"
  new="$(grep '^W: ' "$lintian_out" | cut -d' ' -f3 | sort -u | grep -vxFf <(grep -v '^#' "$known") || true)"
  [ -z "$new" ] || fail "lintian warns of what packaging/lintian-warnings does not list: $new"
fi

if ((${#failures[@]})); then
  printf 'package check failed: %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "package check: $deb is complete and valid"
