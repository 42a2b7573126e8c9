#!/usr/bin/env bash
# The Release configuration (full optimisation, no debug info) must build: the optimiser sees
# more and warns of more than the two tested presets. The shipped programs and the simulator
# only: every source of app/, platform/ and server/ goes into them. The suites and benchmarks
# are the default build's; building them again here would double this step's time for no
# warning about the product.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset release >/dev/null
cmake --build --preset release -j "${JR_JOBS:-$(nproc)}" \
  --target jokeradio joke-server jr-radio-source jr_sim
