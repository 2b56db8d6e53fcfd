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
fresh=0
[ -f "$root/bin/vela.db" ] || fresh=1
"$root/vela-admin" init
"$root/vela-admin" seed-demo
if [ "$fresh" = 1 ]; then
  # A demo account with the sample apps on its first two screens, so the first sign-in shows a
  # living desktop. Newly registered accounts start empty and add apps from the store.
  account=$("$root/vela-admin" add-account 123456 演示用户)
  "$root/vela-admin" user-apps "$account" 1 10001 10002 10003 10004 10005 10006 10007 10008 10009 10010 >/dev/null
  "$root/vela-admin" user-apps "$account" 2 10011 10012 10013 10014 >/dev/null
  echo "Demo account: V号 $account, password 123456"
fi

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
