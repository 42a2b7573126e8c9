#!/usr/bin/env bash
# The Release configuration (full optimisation, no debug info) must build: the optimiser sees
# more and warns of more than the two tested presets. Build only; its suites are the default's.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset release >/dev/null
cmake --build --preset release -j "${JR_JOBS:-$(nproc)}"
