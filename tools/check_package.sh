#!/usr/bin/env bash
# Takes a Quilvane Debian package apart and checks it: the files it installs,
# its control fields and dependencies, the desktop entry
# (desktop-file-validate), the AppStream metadata (appstreamcli validate),
# that both name the same id, that the changelog and the metadata's newest
# release carry the package's version, the manual pages (man --warnings), and
# lintian (no errors; its warnings are printed).
# Usage: tools/check_package.sh quilvane_<version>_amd64.deb
# Prints every failure and exits 1 when there is one.
set -euo pipefail
deb="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=()
fail() { failures+=("$1"); }

dpkg-deb -x "$deb" "$work/root"
field() { dpkg-deb -f "$deb" "$1"; }
version="$(field Version)"
echo "package: $(field Package) $version $(field Architecture), $(du -k "$deb" | cut -f1) KiB"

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
for name in Maintainer Section Priority Homepage Description; do
  [ -n "$(field "$name")" ] || fail "the control file has no $name field"
done

# The desktop entry and the metadata, validated, and matched to each other.
desktop="$work/root/usr/share/applications/$app_id.desktop"
metainfo="$work/root/usr/share/metainfo/$app_id.metainfo.xml"
if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
  grep -qx 'Exec=quilvane' "$desktop" || fail "the desktop entry does not start quilvane"
fi
if [ -f "$metainfo" ]; then
  # --no-net: the screenshots' addresses are not fetched here.
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metadata"
  grep -q "<id>$app_id</id>" "$metainfo" || fail "the metadata's id is not $app_id"
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the metadata does not launch $app_id.desktop"
  grep -q '<binary>quilvane</binary>' "$metainfo" || fail "the metadata does not provide quilvane"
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
done
for word in QUILVANE_PORTS QUILVANE_SETTINGS_DIR Quilvan.ini dialout qv_devsim; do
  zcat "$work/root/usr/share/man/man1/quilvane.1.gz" 2>/dev/null | grep -q "$word" ||
    fail "quilvane(1) does not mention $word"
done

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
