#!/usr/bin/env bash
# Installs every Debian package the build, the programs and the tests use.
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends \
  build-essential cmake ninja-build pkg-config git ca-certificates clang-format \
  qt6-base-dev qt6-base-dev-tools libgl-dev libvulkan-dev \
  qt6-svg-dev qt6-httpserver-dev qt6-websockets-dev qt6-webengine-dev qt6-image-formats-plugins \
  qt6-qpa-plugins libqt6svg6 \
  libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc tdsodbc unixodbc \
  libsodium-dev \
  postgresql \
  xvfb xauth x11-apps imagemagick xdotool \
  fonts-wqy-microhei fontconfig
