#!/usr/bin/env bash
# Seeds a fresh local database when there is none, then serves it on the configuration's ports
# (8080, and 8443 when tools/setup made run/tls). Data goes under run/server/ in the repository.
#   server/seed-and-serve.sh [path/to/joke-server] [extra serve options...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${1:-$root/build/default/server/joke-server}"
[ $# -gt 0 ] && shift
[ -x "$bin" ] || { echo "seed-and-serve.sh: build joke-server first" >&2; exit 2; }
data="$root/run/server"
mkdir -p "$data"
# The local test user "Local Joker" logs in to the Graph stand-in with a secret made here once,
# kept only in run/server/test-user-secret (tools/run hands it to the app in its environment).
secret_file="$data/test-user-secret"
if [ ! -s "$secret_file" ]; then
  (umask 077 && head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$secret_file")
fi
if [ ! -s "$data/jokes.sqlite" ]; then
  JOKE_TEST_USER_SECRET="$(cat "$secret_file")" "$bin" seed --db "$data/jokes.sqlite" --media "$data/media" \
    --per-edition "${PER_EDITION:-4}" --test-users "Local Joker"
fi
# A local moderator for the desk (/desk/), its password made here once and kept only in
# run/server/moderator-password.
moderator_file="$data/moderator-password"
if [ ! -s "$moderator_file" ]; then
  (umask 077 && head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$moderator_file")
  "$bin" moderators --db "$data/jokes.sqlite" add desk --password-file "$moderator_file" >/dev/null
fi
tls=()
if [ -s "$root/run/tls/server.pem" ] && [ -s "$root/run/tls/server.key" ]; then
  tls=(--tls-port 8443 --cert "$root/run/tls/server.pem" --key "$root/run/tls/server.key")
fi
exec "$bin" serve --port 8080 "${tls[@]}" --db "$data/jokes.sqlite" --media "$data/media" "$@"
