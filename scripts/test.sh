#!/usr/bin/env bash
# Installs what the project needs, builds, and runs every test (data-store tests also on PostgreSQL).
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${VELA_SKIP_INSTALL:-0}" = 1 ] || scripts/install-deps.sh
scripts/build.sh
if pg=$(scripts/start-postgres.sh); then
  export VELA_TEST_PG="$pg"
else
  echo "PostgreSQL could not be started: its cases will be skipped." >&2
fi
# Chromium's sandbox cannot run as root; only then is it switched off.
if [ "$(id -u)" -eq 0 ]; then
  echo "Running as root: Chromium's sandbox cannot run, so it is switched off for the web views." >&2
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
cd build
ctest --output-on-failure -j "$(nproc)" "$@"
