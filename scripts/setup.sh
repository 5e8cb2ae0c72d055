#!/usr/bin/env bash
# Installs what the build, the programs and the tests need (Debian 12, as root).
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qtbase5-dev qttools5-dev qttools5-dev-tools libqt5serialport5-dev
  fonts-wqy-microhei          # Simplified Chinese glyphs for the Chinese interface
  iproute2 util-linux         # private network namespaces for the broadcast tests
  xvfb xauth                  # a virtual display for screenshots and headless runs
  clang libclang-rt-14-dev    # fuzzing and sanitizer builds
  dpkg-dev file help2man      # the Debian package and its manual pages
  lintian desktop-file-utils appstream   # the package test's checks
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
