#!/usr/bin/env bash
# Starts a local PostgreSQL server for the data-store tests and prints the VELA_TEST_PG value.
# As root it uses Debian's cluster; as another user a private cluster under build/pg.
set -euo pipefail
cd "$(dirname "$0")/.."
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -n "$pgbin" ] || { echo "PostgreSQL is not installed" >&2; exit 1; }
if [ "$(id -u)" -eq 0 ]; then
  version=$(basename "$(dirname "$pgbin")")
  pg_lsclusters -h | grep -q "^$version main" || pg_createcluster "$version" main >/dev/null
  pg_ctlcluster "$version" main start >/dev/null 2>&1 || true
  port=$(pg_lsclusters -h | awk -v v="$version" '$1==v && $2=="main" {print $3}')
  runuser -u postgres -- psql -q -p "$port" -v ON_ERROR_STOP=1 <<SQL >/dev/null
DO \$\$ BEGIN
  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'vela_test') THEN
    CREATE ROLE vela_test LOGIN PASSWORD 'vela_test' CREATEDB CREATEROLE;
  ELSE
    -- The client role's test makes a role of its own.
    ALTER ROLE vela_test CREATEROLE;
  END IF;
END \$\$;
SQL
  runuser -u postgres -- psql -q -p "$port" -tc "SELECT 1 FROM pg_database WHERE datname='vela_test'" | grep -q 1 \
    || runuser -u postgres -- createdb -p "$port" -O vela_test vela_test
  echo "host=127.0.0.1 port=$port dbname=vela_test user=vela_test password=vela_test"
else
  data=build/pg/data
  port=55432
  if [ ! -d "$data" ]; then
    mkdir -p build/pg
    "$pgbin/initdb" -D "$data" -U vela_test --auth=trust >/dev/null
  fi
  "$pgbin/pg_ctl" -D "$data" -o "-p $port -k /tmp -c listen_addresses=127.0.0.1" -l build/pg/log -w status >/dev/null 2>&1 \
    || "$pgbin/pg_ctl" -D "$data" -o "-p $port -k /tmp -c listen_addresses=127.0.0.1" -l build/pg/log -w start >/dev/null
  "$pgbin/psql" -q -h 127.0.0.1 -p "$port" -U vela_test -d postgres -tc "SELECT 1 FROM pg_database WHERE datname='vela_test'" | grep -q 1 \
    || "$pgbin/createdb" -h 127.0.0.1 -p "$port" -U vela_test vela_test
  echo "host=127.0.0.1 port=$port dbname=vela_test user=vela_test password=vela_test"
fi
