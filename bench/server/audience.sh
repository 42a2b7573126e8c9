#!/usr/bin/env bash
# The server holding a radio's audience while it answers: for editions of 1,000, 10,000 and
# 100,000 jokes, radio listeners, idle keep-alive connections and slow clients are held while wrk
# measures the access reply (gzip asked for, as the app does) at several connection counts; then
# peak memory, and bench/server/load.sh for MP3 serving beside nginx. Loopback only, bounded.
#   bench/server/audience.sh [build dir]
#   (JOKES="1000 10000 100000" CONNS="8 64 256 1024" LISTENERS=2000 IDLE=10000 SLOW=100
#    DURATION=5s CORES=0,1 to change the run)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/default}"
bin="$build/server/joke-server"
for p in "$bin" "$build/bench/server/radio_listeners" "$build/bench/server/hold_connections"; do
  [ -x "$p" ] || { echo "audience.sh: build first (cmake --build --preset default): $p" >&2; exit 2; }
done
for tool in wrk curl taskset; do
  command -v "$tool" >/dev/null || { echo "audience.sh: $tool is missing (tools/setup)" >&2; exit 2; }
done
jokes="${JOKES:-1000 10000 100000}"
conns="${CONNS:-8 64 256 1024}"
listeners="${LISTENERS:-2000}"
idle="${IDLE:-10000}"
slow="${SLOW:-100}"
duration="${DURATION:-5s}"
cores="${CORES:-0,1}"
if [ "$(nproc)" -ge 4 ]; then wrk_cores="${WRK_CORES:-2-$(( $(nproc) > 5 ? 5 : $(nproc) - 1 ))}"; else wrk_cores="0-$(( $(nproc) - 1 ))"; fi
secs="${duration%s}"
hold_s=$(( secs * $(echo $conns | wc -w) + 20 ))

work="$(mktemp -d /tmp/jr-audience-XXXXXX)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cat > "$work/access.lua" <<'LUA'
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
wrk.headers["Accept-Encoding"] = "gzip"
wrk.body = "params=access%7CORG%7Cen_US&fb_response=0%7C0%7C0%7C0%7C0%7C0%7C0%7C0&main_session_id=NaN&platform=ANDROID&version=A_34&country=EN"
LUA

rss_kb() { awk -v k="$2:" '$1==k{print $2}' "/proc/$1/status"; }

printf "%-8s %-6s %10s %9s %9s\n" jokes conns "replies/s" "p50" "p99" > "$work/table.txt"
for n in $jokes; do
  rm -rf "$work/db" && mkdir -p "$work/db"
  echo "== seeding EN with $n jokes (tone voice)"
  /usr/bin/time -f "   seeded in %e s" "$bin" seed --db "$work/db/jokes.sqlite" --media "$work/db/media" --editions EN \
    --per-edition "$n" --tellers 100 --tone
  taskset -c "$cores" "$bin" serve --port 0 --tls-port 0 --port-file "$work/port" --db "$work/db/jokes.sqlite" \
    --media "$work/db/media" --quiet 2>"$work/server.log" &
  server=$!
  pids+=("$server")
  for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
  port="$(cat "$work/port")"
  rm -f "$work/port"
  # One installation of the server's own issue, as a returning app sends it (a new one per
  # request would soon meet the per-address limit on new installations).
  inst=$(curl -s -d "params=access%7CORG%7Cen_US&fb_response=0%7C0%7C0%7C0%7C0%7C0%7C0%7C0&main_session_id=NaN&platform=ANDROID&version=A_34&country=EN" \
    "http://127.0.0.1:$port/en/req.php" | cut -d'|' -f2)
  sed "s/main_session_id=NaN/main_session_id=$inst/" "$work/access.lua" > "$work/known.lua"
  plain=$(curl -s -d "$(sed -n 's/^wrk.body = "\(.*\)"$/\1/p' "$work/known.lua")" "http://127.0.0.1:$port/en/req.php" | wc -c)
  packed=$(curl -s -H "Accept-Encoding: gzip" -d "$(sed -n 's/^wrk.body = "\(.*\)"$/\1/p' "$work/known.lua")" \
    "http://127.0.0.1:$port/en/req.php" | wc -c)
  echo "   access reply: $plain bytes, $packed in gzip"
  base_rss=$(rss_kb "$server" VmRSS)
  "$build/bench/server/hold_connections" "$port" "$idle" "$slow" "$hold_s" > "$work/held.txt" &
  pids+=("$!")
  sleep 3
  idle_rss=$(rss_kb "$server" VmRSS)
  "$build/bench/server/radio_listeners" 127.0.0.1 "$port" /radio/live.mp3 "$listeners" "$hold_s" > "$work/listeners.txt" 2>&1 &
  pids+=("$!")
  sleep 3
  echo "   server RSS: $base_rss kB alone, $idle_rss kB with $idle idle and $slow slow connections" \
       "($(( (idle_rss - base_rss) * 1024 / (idle + slow) )) bytes each)"
  for c in $conns; do
    taskset -c "$wrk_cores" wrk -t2 -c"$c" -d"$duration" --latency -s "$work/known.lua" \
      "http://127.0.0.1:$port/en/req.php" > "$work/wrk.txt" 2>&1 || true
    rate=$(sed -n 's/^Requests\/sec: *//p' "$work/wrk.txt")
    p50=$(awk '$1=="50%"{print $2}' "$work/wrk.txt")
    p99=$(awk '$1=="99%"{print $2}' "$work/wrk.txt")
    printf "%-8s %-6s %10s %9s %9s\n" "$n" "$c" "${rate:-?}" "${p50:-?}" "${p99:-?}" | tee -a "$work/table.txt"
  done
  wait "${pids[-1]}" || true
  wait "${pids[-2]}" || true
  echo "   $(cat "$work/listeners.txt" | tail -1)"
  echo "   $(cat "$work/held.txt")"
  echo "   server peak RSS: $(rss_kb "$server" VmHWM) kB"
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
done
echo
echo "== access replies (gzip) with $listeners listeners, $idle idle and $slow slow connections held; server on cores $cores"
cat "$work/table.txt"
echo
if [ -z "${SKIP_NGINX:-}" ]; then
  echo "== MP3 files beside nginx (bench/server/load.sh)"
  DURATION="$duration" CONNECTIONS=64 "$root/bench/server/load.sh" "$bin" | tail -4
fi
