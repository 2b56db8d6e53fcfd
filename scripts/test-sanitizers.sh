#!/usr/bin/env bash
# A second build with address and undefined-behaviour sanitizers, running the tests that do not
# start web engines (Chromium does not run under them). Leak reports are off: Qt's font and
# platform libraries keep caches until exit that the leak checker would report.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELA_SANITIZE=ON -DVELA_WITH_ASSETS=OFF \
  -DVELA_WERROR=ON >/dev/null
cmake --build build-asan -j "$(nproc)"
if pg=$(scripts/start-postgres.sh); then
  export VELA_TEST_PG="$pg"
fi
export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd build-asan
ctest --output-on-failure -j "$(nproc)" -E 'x11|demo_apps'
