#!/bin/sh
# Runs a test program inside a headless GNOME Wayland session: mutter as the Wayland compositor,
# with XWayland for X11 programs, which is how Vela runs there, on VELA_TEST_MONITORS monitors of
# 1366 x 768 side by side (one unless set). Exits 77 (skipped), saying why, when
# the compositor cannot start on this machine; otherwise with the test's own result.
set -u
if ! command -v mutter >/dev/null || ! command -v Xwayland >/dev/null; then
  echo "SKIP: mutter or Xwayland is not installed (scripts/install-deps.sh installs them)"
  exit 77
fi
session=$(mktemp -d) || exit 1
trap 'rm -rf "$session"' EXIT
# The session's own runtime folder (its sockets) and the mark that the compositor came up far
# enough to start the test.
export XDG_RUNTIME_DIR="$session"
export XDG_SESSION_TYPE=wayland
started="$session/started"
monitors=""
for _ in $(seq "${VELA_TEST_MONITORS:-1}"); do monitors="$monitors --virtual-monitor 1366x768"; done
# shellcheck disable=SC2086 # one word per option
dbus-run-session -- mutter --headless --wayland $monitors --wayland-display=wayland-vela \
  -- sh -c 'touch "$0" && exec "$@"' "$started" "$@" 2>"$session/compositor.log"
code=$?
if [ ! -e "$started" ]; then
  echo "SKIP: mutter could not start a headless Wayland session here:"
  tail -n 5 "$session/compositor.log"
  exit 77
fi
# The test's messages went to the same place as the compositor's.
grep -v -e '^Window manager warning' -e 'WARNING \*\*' -e '^libmutter-Message' -e '^dbus-daemon' \
  -e '^(EE)' -e 'glamor' -e '^$' "$session/compositor.log" >&2
exit $code
