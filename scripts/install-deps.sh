#!/usr/bin/env bash
# Installs every Debian package the build, the programs and the tests use.
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

# Another package manager (unattended upgrades, a desktop's updater) may hold apt's locks for a
# while after a machine starts: wait for them, up to this many seconds, instead of failing.
lock_wait=300

# apt-get waits for the dpkg lock by itself when told to, but "update" does not wait for the lock
# of the package lists, so that step is tried again while the lock is held.
update_lists() {
  local deadline=$((SECONDS + lock_wait)) said=0 out
  until out=$($SUDO env LC_ALL=C apt-get -o DPkg::Lock::Timeout="$lock_wait" update -q 2>&1); do
    if ! grep -q "Could not get lock" <<<"$out" || [ "$SECONDS" -ge "$deadline" ]; then
      printf '%s\n' "$out" >&2
      return 1
    fi
    if [ "$said" = 0 ]; then
      echo "Another package manager holds apt's lock; waiting for it (up to ${lock_wait} s)..." >&2
      said=1
    fi
    sleep 5
  done
  printf '%s\n' "$out"
}

update_lists
$SUDO apt-get -o DPkg::Lock::Timeout="$lock_wait" install -y -q --no-install-recommends \
  build-essential cmake ninja-build pkg-config git ca-certificates clang-format \
  qt6-base-dev qt6-base-dev-tools libgl-dev libvulkan-dev \
  qt6-svg-dev qt6-httpserver-dev qt6-websockets-dev qt6-webengine-dev qt6-image-formats-plugins \
  qt6-qpa-plugins libqt6svg6 \
  libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc tdsodbc unixodbc \
  libsodium-dev libxcb1-dev libpq-dev \
  postgresql pgbouncer \
  xvfb xauth x11-apps x11-utils imagemagick xdotool \
  openbox xfwm4 mutter kwin-x11 xwayland x11-xserver-utils qt6-wayland dbus-daemon \
  fonts-wqy-microhei fontconfig \
  desktop-file-utils appstream lintian
