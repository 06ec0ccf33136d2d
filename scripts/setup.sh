#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the player, its tests and its benchmarks need (only what is missing),
# then checks that every program the scripts and the tests call is there, and names the missing
# ones instead of letting a build or a test fail on them later.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config qt6-base-dev libxcb1-dev libgme-dev libsdl2-dev libfftw3-dev
          cc65 googletest libgtest-dev libbenchmark-dev xvfb xauth xdotool
          x11-apps x11-utils fonts-terminus-otb shared-mime-info desktop-file-utils
          dbus-daemon playerctl trayer openbox xdg-utils libfile-mimeinfo-perl clang-format
          clang libclang-rt-14-dev appstream dpkg-dev lintian scdoc debhelper fakeroot devscripts)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Every program the scripts, the build and the tests run. ccache is not needed: the scripts use
# it only where it is installed.
programs=(cmake ninja g++ clang clang++ pkg-config ca65 ld65 clang-format xvfb-run Xvfb xauth
          xdotool xprop xwininfo xwd xdpyinfo xmessage openbox dbus-daemon playerctl trayer
          update-mime-database desktop-file-validate appstreamcli xdg-mime dpkg-shlibdeps lintian
          scdoc dpkg-buildpackage dh fakeroot hardening-check)
absent=()
for program in "${programs[@]}"; do
  command -v "$program" >/dev/null 2>&1 || absent+=("$program")
done
if ((${#absent[@]})); then
  echo "setup.sh: these programs are still missing after the set-up: ${absent[*]}" >&2
  exit 1
fi
