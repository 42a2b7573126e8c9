#!/usr/bin/env bash
# The station's metrics through the real Prometheus (deploy/prometheus): a joke-server, Icecast
# and jr-radio-source on free loopback ports, Prometheus scraping them every second; a value is
# queried back, a listener on Icecast is seen, and "radio source down" fires once the source is
# stopped. Icecast runs as the service user when we are root (it refuses root).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
cmake --build --preset default -j "${JR_JOBS:-2}" --target joke-server jr-radio-source >/dev/null
dir="$(mktemp -d /tmp/jr-metrics-XXXXXX)"
pids=()
listener=""
cleanup() {
  [ -n "$listener" ] && kill "$listener" 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -f "$dir/icecast/icecast.pid" ] && kill "$(cat "$dir/icecast/icecast.pid")" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
fail() {
  echo "35-metrics: $*" >&2
  for log in "$dir"/*.log "$dir"/prometheus/prometheus.log; do [ -s "$log" ] && { echo "--- $log"; tail -n 5 "$log"; } >&2; done
  exit 1
}
svc=()
if [ "$(id -u)" -eq 0 ]; then svc=(setpriv --reuid=jrsvc --regid=jrsvc --init-groups --); fi
free_port() {
  local p
  while :; do
    p=$((20000 + RANDOM % 12000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then echo "$p"; return; fi
  done
}
# Waits up to N half-seconds for a command to succeed.
until_ok() {
  local tries="$1"
  shift
  for ((i = 0; i < tries; i++)); do "$@" && return 0; sleep 0.5; done
  return 1
}
query() { curl -sf --get "http://127.0.0.1:$prom_port/api/v1/query" --data-urlencode "query=$1"; }
value_of() { query "$1" | python3 -c 'import json,sys; r=json.load(sys.stdin)["data"]["result"]; print(r[0]["value"][1] if r else "")'; }
firing() { curl -sf "http://127.0.0.1:$prom_port/api/v1/alerts" | python3 -c '
import json, sys
names = {a["labels"]["alertname"] for a in json.load(sys.stdin)["data"]["alerts"] if a["state"] == "firing"}
sys.exit(0 if sys.argv[1] in names else 1)' "$1"; }

server_port=$(free_port) icecast_port=$(free_port) source_port=$(free_port) prom_port=$(free_port)
build/default/server/joke-server seed --db "$dir/jokes.sqlite" --media "$dir/media" --per-edition 1 --editions EN \
  --tone >"$dir/seed.log" 2>&1 || fail "seeding failed"
build/default/server/joke-server serve --port "$server_port" --tls-port 0 --db "$dir/jokes.sqlite" \
  --media "$dir/media" --quiet >"$dir/server.log" 2>&1 &
pids+=($!)
until_ok 40 curl -sf -d "params=welcome|" "http://127.0.0.1:$server_port/en/req.php" -o /dev/null || fail "no joke-server"

mkdir -p "$dir/icecast/logs"
(umask 077 && od -An -N16 -tx1 /dev/urandom | tr -d ' \n' >"$dir/source_password")
sed -e "s|@HOST@|127.0.0.1|; s|@BIND@|127.0.0.1|; s|@PORT@|$icecast_port|; s|@CLIENTS@|10|g" \
  -e "s|@DIR@|$dir/icecast|g; s|@SOURCE_PASSWORD@|$(cat "$dir/source_password")|" \
  -e "s|@ADMIN_PASSWORD@|$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')|g" deploy/icecast.xml.in >"$dir/icecast/icecast.xml"
chmod 600 "$dir/icecast/icecast.xml"
[ "$(id -u)" -eq 0 ] && chown -R jrsvc:jrsvc "$dir/icecast" && chmod 755 "$dir"
"${svc[@]}" icecast2 -b -c "$dir/icecast/icecast.xml" >"$dir/icecast.log" 2>&1 || fail "icecast did not start"
until_ok 40 curl -sf "http://127.0.0.1:$icecast_port/status-json.xsl" -o /dev/null || fail "no icecast"
build/default/server/jr-radio-source --icecast "http://127.0.0.1:$icecast_port/live.mp3" \
  --password-file "$dir/source_password" --metrics-port "$source_port" >"$dir/source.log" 2>&1 &
source_pid=$!
pids+=($source_pid)
until_ok 40 grep -q "on air" "$dir/source.log" || fail "the source is not on air"
curl -s "http://127.0.0.1:$icecast_port/live.mp3" -o /dev/null &
listener=$!

prom_pid=$(deploy/prometheus/start-prometheus "$dir/prometheus" "$prom_port" "127.0.0.1:$server_port" \
  "127.0.0.1:$source_port" --fast) || fail "prometheus did not start"
pids+=("$prom_pid")

# A value scraped from the joke-server, queried back from Prometheus.
welcome() { [ "$(value_of 'joke_server_requests_total{command="welcome",status="200"}')" = 1 ]; }
until_ok 40 welcome || fail "Prometheus has not got the joke-server's welcome count"
on_air() { [ "$(value_of 'jr_radio_source_on_air')" = 1 ]; }
until_ok 40 on_air || fail "Prometheus does not see the source on air"
heard() { [ "$(value_of 'jr_radio_source_listeners')" = 1 ]; }
until_ok 40 heard || fail "Prometheus does not see the listener on Icecast"
# Alerts computed before the first scrapes clear once the data is in (one evaluation later).
quiet() { ! firing "$1"; }
until_ok 40 quiet RadioSourceDown || fail "radio source down fires while the source is on air"
until_ok 40 quiet NoListener || fail "no listener fires while someone listens"

# The source stops: the alert fires.
kill "$source_pid"
until_ok 40 firing RadioSourceDown || fail "radio source down did not fire"
echo "35-metrics: Prometheus scraped the joke-server and the source; radio source down fired when it stopped"
