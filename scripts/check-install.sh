#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check-install.sh [BUILD]: installs a built tree (build/ by default) into a scratch prefix and
# checks that a Linux desktop finds everything: the programs, the skin and icons the player
# reads, the menu entry, the file types, the icon theme and the AppStream description, with
# desktop-file-validate and appstreamcli. Then starts the installed player under Xvfb (SDL's
# dummy driver) with the data folder of the prefix only, and fails when it cannot find its skin,
# or when it wrote anything into the empty home but its settings, its playlist and its caches:
# with its desktop entry and file types installed, a registration of its own would shadow them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

expected=(
  bin/nebrik bin/nebrik-render
  share/nebrik/skin/default/buttons.bmp
  share/applications/nebrik.desktop
  share/mime/packages/nebrik.xml
  share/metainfo/io.github.nebrik.Nebrik.metainfo.xml
  share/icons/hicolor/scalable/apps/nebrik.svg
  share/icons/hicolor/48x48/apps/nebrik.png
  share/icons/hicolor/48x48/mimetypes/nebrik-sap.png
  share/icons/hicolor/scalable/mimetypes/nebrik-playlist.svg
  share/man/man1/nebrik.1 share/man/man1/nebrik-render.1
  share/doc/nebrik/COPYING
)
for file in "${expected[@]}"; do
  [ -e "$prefix/$file" ] || { echo "check-install.sh: $file is not installed" >&2; exit 1; }
done
desktop-file-validate "$prefix/share/applications/nebrik.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/io.github.nebrik.Nebrik.metainfo.xml"
update-mime-database "$prefix/share/mime" >/dev/null 2>&1

# The installed player, away from the build tree: it must draw its skin from share/nebrik.
home=$(mktemp -d)
runtime=$(mktemp -d)
chmod 700 "$runtime"
log=$prefix/player.log
set +e
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME HOME="$home" XDG_RUNTIME_DIR="$runtime" \
  XDG_DATA_DIRS="$prefix/share:/usr/share" SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=offscreen \
  timeout -s TERM 5 "$prefix/bin/nebrik" >"$log" 2>&1
status=$?
set -e
strays=$(cd "$home" && find . -type f ! -path './.config/nebrik/*' ! -path './.local/share/nebrik/*' \
           ! -path './.cache/*' | sort)
rm -rf "$home" "$runtime"
if [ -n "$strays" ]; then
  echo "check-install.sh: the installed player wrote into the home:" >&2
  echo "$strays" >&2
  exit 1
fi
if grep -q 'Cannot load the skin' "$log"; then
  echo "check-install.sh: the installed player did not find its skin:" >&2
  cat "$log" >&2
  exit 1
fi
# 124: still running when the time was up, as a player should be.
[ "$status" = 124 ] || [ "$status" = 0 ] || { cat "$log" >&2; exit 1; }
echo "install: ${#expected[@]} files in place, desktop entry and metainfo valid, skin found," \
  "nothing written into the home but the player's own folders"
