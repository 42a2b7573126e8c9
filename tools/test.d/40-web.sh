#!/usr/bin/env bash
# The web app: builds the web preset (emscripten) once and runs the browser end-to-end scripts
# (tests/e2e/web/*.script) in headless Chromium as a phone against the seeded joke server of the
# default build, the app shell offline from the service worker, and the same screen on the
# desktop and the web compared, then a subset in WebKitGTK. Screenshots stay in build/web/e2e-shots/.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
jobs="${JR_JOBS:-$(nproc)}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
# emscripten's compiler goes without the native builds' compiler cache.
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
# The packed twins the server sends (NAME.br, NAME.gz) unpack to their files.
/usr/bin/python3 platform/web/precompress.py --check build/web/www
# The joke server comes from the native build (tools/test has built it; build it when run alone).
[ -x build/default/server/joke-server ] || { cmake --preset default >/dev/null && cmake --build --preset default -j "$jobs" --target joke-server; }
rm -rf build/web/e2e-shots
# Debian's own interpreter: python3-selenium is installed for it, not for another python3 on PATH.
# With the desktop app at hand, the same screen drawn by both renderers is compared too.
desktop=()
[ -x build/default/main/jokeradio ] && desktop=(--desktop build/default/main/jokeradio)
/usr/bin/python3 tests/e2e/web/run_web_e2e.py --server build/default/server/joke-server \
  --www build/web/www --out build/web/e2e-shots "${desktop[@]}"
/usr/bin/python3 tests/e2e/web/start_error.py --www build/web/www  # a broken layout: the page shows why and stops
# The second engine: WebKitGTK (the engine under the phones' Safari) under a virtual display, a
# representative subset (each script on a fresh ephemeral profile): the scripts that need
# Chromium's DevTools (typed text, blocked addresses, the accessibility tree, offline emulation)
# or its fake microphone file (exact levels, a refused microphone, a take long enough to publish)
# run in Chromium only.
if command -v xvfb-run >/dev/null && command -v WebKitWebDriver >/dev/null; then
  xvfb-run -a /usr/bin/python3 tests/e2e/web/run_web_e2e.py --engine webkit \
    --server build/default/server/joke-server --www build/web/www --out build/web/e2e-shots-webkit \
    first-tap play menu browse radio take preview edition
fi
