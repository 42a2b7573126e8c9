#!/usr/bin/env bash
# The server under ThreadSanitizer: the tsan preset builds only the server and its tests (the
# app is single-threaded), then runs the server suites, the concurrent votes and publishes too.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "${JR_JOBS:-$(nproc)}"
ctest --preset tsan -j "${JR_JOBS:-$(nproc)}"
