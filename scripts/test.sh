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
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
cd build
ctest --output-on-failure -j "$(nproc)" "$@"
