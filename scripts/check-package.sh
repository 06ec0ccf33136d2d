#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check-package.sh: builds the Debian package twice from the committed tree (git archive), in two
# different folders, as `dpkg-buildpackage -us -uc -b` does in a fresh clone, and fails when
# lintian --pedantic reports an error or a warning, when hardening-check finds a binary without
# its protections, or when the two builds' packages differ in a single byte. The packages are
# left in the folder it prints. Set DEB_BUILD_OPTIONS=parallel=N to build on N cores.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
export DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-parallel=$(nproc)}

build() {  # build FOLDER: the package built in FOLDER/nebrik-VERSION
  local tree=$1/nebrik-$version
  mkdir -p "$tree"
  git -C "$root" archive HEAD | tar -x -C "$tree"
  (cd "$tree" && dpkg-buildpackage -us -uc -b >"$1/build.log" 2>&1) ||
    { tail -n 40 "$1/build.log" >&2; echo "check-package.sh: the build in $1 failed" >&2; exit 1; }
}
build "$work/first"
build "$work/second/elsewhere"

deb=nebrik_${version}_$(dpkg --print-architecture).deb
status=0
lintian --pedantic --fail-on error,warning "$work/first/$deb" || status=1
mkdir -p "$work/unpacked"
dpkg-deb -x "$work/first/$deb" "$work/unpacked"
# Control-flow protection is left out of the check: Debian 12's C library start files carry no
# IBT/SHSTK marks, so no program linked there has them, whatever its own flags.
hardening-check --nocfprotection "$work/unpacked/usr/bin/nebrik" \
  "$work/unpacked/usr/bin/nebrik-render" || status=1
for package in "$work"/first/*.deb "$work"/first/*.ddeb; do
  [ -e "$package" ] || continue
  name=$(basename "$package")
  if cmp "$package" "$work/second/elsewhere/$name"; then
    echo "reproducible: $name"
  else
    echo "check-package.sh: $name differs between the two builds" >&2
    status=1
  fi
done
echo "packages in $work/first"
exit $status
