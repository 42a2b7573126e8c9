#!/usr/bin/env bash
# The scale bench's web page runs its measure end to end on two small cases (1,000 jokes with 100
# and with 10,000 tellers) in headless Chromium: every step does what it should (the figures
# themselves are printed, not checked; the full run is bench/app/scale_web.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
JR_JOBS="${JR_JOBS:-2}" bench/app/scale_web.sh 1k 10k-tellers
