#!/usr/bin/env bash
# The web app's figures: wasm + JS gzipped (without fonts), the pitch shifter in wasm beside
# native, and the page's first frame, frame drawing time, underruns, slow-4G starts and CPU at
# rest and playing in headless Chromium (JR_BENCH_LONG=1 for a steady playing figure).
#   bench/web/bench_web.sh        (after tools/test or: cmake --build --preset default/web)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
www=build/web/www
js=$(gzip -9 -c "$www/jokeradio.js" | wc -c)
wasm=$(gzip -9 -c "$www/jokeradio.wasm" | wc -c)
data=$(gzip -9 -c "$www/jokeradio.data" | wc -c)
echo "wasm + JS gzipped: $(( (js + wasm) / 1024 )) KB (wasm $(( wasm / 1024 )) KB, JS $(( js / 1024 )) KB; data $(( data / 1024 )) KB, fonts apart)"
build/default/bench/web/pitch_bench
node build/web/bench/web/pitch_bench.js
/usr/bin/python3 bench/web/bench_web.py --server build/default/server/joke-server --www "$www"
