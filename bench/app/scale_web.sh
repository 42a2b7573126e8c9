#!/usr/bin/env bash
# The scale bench on the web app in headless Chromium: builds the bench's page (the web preset's
# target jokeradio_scale) and the joke server, then runs the cases (all by default).
#   bench/app/scale_web.sh [CASE...]   (1k 10k 100k 10k-tellers)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
jobs="${JR_JOBS:-6}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
[ -x build/default/server/joke-server ] || { cmake --preset default >/dev/null && cmake --build --preset default -j "$jobs" --target joke-server; }
(
  # emscripten's compiler goes without the native builds' compiler cache.
  unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
  cmake --preset web >/dev/null
  cmake --build --preset web -j "$jobs" --target jokeradio_scale >/dev/null
)
/usr/bin/python3 bench/app/scale_web.py --server build/default/server/joke-server --www build/web/bench/app/www "$@"
