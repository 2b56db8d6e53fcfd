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
"$root/vela-admin" init
"$root/vela-admin" seed-demo

server_pid=""
if [ -x build/tools/demo-server/vela-demo-server ]; then
  build/tools/demo-server/vela-demo-server --site demo/site --catalogue demo/catalogue.json \
    --generated build/tools/demo-server/generated --port "$port" > local/demo-server.log 2>&1 &
  server_pid=$!
  trap 'kill "$server_pid" 2>/dev/null || true' EXIT
fi
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1 # Chromium's sandbox cannot run as root
"$root/Vela"
