#!/usr/bin/env bash
# The desk in headless Chromium as a phone: sign in over HTTPS, hear a held upload, approve it,
# and see it in the app's next access reply (tests/server/desk_phone.py). Screenshots stay in
# build/default/desk-shots/.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
cmake --build --preset default -j "${JR_JOBS:-2}" --target joke-server >/dev/null
[ -f run/tls/server.pem ] || bash tools/setup.d/server.sh >/dev/null
/usr/bin/python3 tests/server/desk_phone.py --server build/default/server/joke-server --cert run/tls/server.pem \
  --key run/tls/server.key --out build/default/desk-shots
