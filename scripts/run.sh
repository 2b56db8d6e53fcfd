#!/usr/bin/env bash
# Installs what the project needs, builds, lays out an install root in local/vela, creates and
# seeds its SQLite database, starts the demo web server and then Vela. Closing Vela stops the server.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${VELA_SKIP_INSTALL:-0}" = 1 ] || scripts/install-deps.sh
scripts/build.sh
root="$PWD/local/vela"
cmake --install build --prefix "$root" >/dev/null
port="${VELA_DEMO_PORT:-8642}"
site="http://127.0.0.1:$port"
# Point the installation at the demo site (the embedded database stays the default).
sed -i -e "s|^site=.*|site=$site|" -e "s|^dateserver=.*|dateserver=$site|" "$root/bin/vela.ini"
# The demo catalogue, and on the first run a demo account with the sample apps on its first two
# screens, so the first sign-in shows a living desktop. Newly registered accounts start empty.
"$root/vela-admin" demo-world

server_pid=""
if [ -x build/tools/demo-server/vela-demo-server ]; then
  build/tools/demo-server/vela-demo-server --site demo/site --catalogue demo/catalogue.json \
    --generated build/tools/demo-server/generated --port "$port" > local/demo-server.log 2>&1 &
  server_pid=$!
  trap 'kill "$server_pid" 2>/dev/null || true' EXIT
fi
if [ "$(id -u)" -eq 0 ]; then
  echo "Running as root: Chromium's sandbox cannot run, so it is switched off for the web views." >&2
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
# The web engine's start-up report (GL type, Chromium's init parameters) and Chromium's own
# errors (a GPU command buffer that a virtual display cannot give) would fill the console at
# every start. They stay quiet unless you set QT_LOGGING_RULES or QTWEBENGINE_CHROMIUM_FLAGS
# yourself, for instance QT_LOGGING_RULES="qt.webenginecontext.info=true".
export QT_LOGGING_RULES="${QT_LOGGING_RULES-qt.webenginecontext.info=false}"
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS---log-level=3}"
# Where no session provides a runtime folder, the same private one Qt would pick, made here so
# that Qt does not warn about it from every process.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="${TMPDIR:-/tmp}/runtime-$(id -un)"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
"$root/Vela"
