#!/usr/bin/env bash
# The server holding a radio's audience while it answers: for editions of 1,000, 10,000 and
# 100,000 jokes, radio listeners, idle keep-alive connections and slow clients are held while wrk
# measures the access reply (gzip asked for, as the app does) at several connection counts; then
# peak memory; then, on the same cores in the same run, nginx serving the same reply's bytes (as
# sent, gzip) as a file: the floor the access reply is held against; and bench/server/load.sh for
# MP3 serving beside nginx. Loopback only, bounded.
#   bench/server/audience.sh [build dir]
#   (JOKES="1000 10000 100000" CONNS="8 64 256 1024" LISTENERS=2000 IDLE=10000 SLOW=100
#    DURATION=5s CORES=0,1 SERVER_ARGS="--threads 2 --io-threads 1" to change the run)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/default}"
bin="$build/server/joke-server"
for p in "$bin" "$build/bench/server/radio_listeners" "$build/bench/server/hold_connections"; do
  [ -x "$p" ] || { echo "audience.sh: build first (cmake --build --preset default): $p" >&2; exit 2; }
done
nginx_bin="$(command -v nginx || echo /usr/sbin/nginx)"
for tool in wrk curl taskset "$nginx_bin"; do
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
nginx_pid=""
cleanup() {
  for p in "${pids[@]}" $nginx_pid; do kill "$p" 2>/dev/null || true; done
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

printf "%-8s %-6s %10s %9s %9s %12s %7s\n" jokes conns "replies/s" "p50" "p99" "nginx file/s" "share" > "$work/table.txt"
chmod 755 "$work"  # nginx's workers read the reply's file

# One wrk run: "rate p50 p99"; a run that fails ends the bench.
measure() {  # conns lua url
  taskset -c "$wrk_cores" wrk -t2 -c"$1" -d"$duration" --latency -s "$2" "$3" > "$work/wrk.txt" 2>&1 ||
    { cat "$work/wrk.txt" >&2; echo "audience.sh: wrk failed" >&2; exit 1; }
  if grep -q "Non-2xx\|Socket errors" "$work/wrk.txt"; then cat "$work/wrk.txt" >&2; echo "audience.sh: failed requests" >&2; exit 1; fi
  echo "$(sed -n 's/^Requests\/sec: *//p' "$work/wrk.txt") $(awk '$1=="50%"{print $2}' "$work/wrk.txt") $(awk '$1=="99%"{print $2}' "$work/wrk.txt")"
}

# nginx on the server's cores, serving FILE as the access reply's bytes; its port in nginx_port.
start_nginx() {
  nginx_port=""
  for _ in $(seq 50); do
    p=$((20000 + RANDOM % 12000))  # below the ephemeral range that the held connections use
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then nginx_port=$p; break; fi
  done
  [ -n "$nginx_port" ] || { echo "audience.sh: no free port for nginx" >&2; exit 1; }
  mkdir -p "$work/nginx"
  cat > "$work/nginx/nginx.conf" <<CONF
worker_processes 2;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  sendfile on;
  keepalive_requests 100000;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server {
    listen 127.0.0.1:$nginx_port backlog=4096;
    location = /reply { alias $work/reply.gz; default_type "text/plain; charset=utf-8"; add_header Content-Encoding gzip; }
  }
}
CONF
  taskset -c "$cores" "$nginx_bin" -p "$work/nginx" -c "$work/nginx/nginx.conf" 2>>"$work/nginx/error.log" &
  nginx_pid=$!
  for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$nginx_port") 2>/dev/null && break; sleep 0.05; done
  curl -s "http://127.0.0.1:$nginx_port/reply" > "$work/nginx-reply.gz" || true
  cmp -s "$work/nginx-reply.gz" "$work/reply.gz" || { echo "audience.sh: nginx does not serve the reply (see $work/nginx)" >&2; cat "$work/nginx/error.log" >&2; exit 1; }
}
stop_nginx() {
  kill "$nginx_pid" 2>/dev/null || true
  wait "$nginx_pid" 2>/dev/null || true
  nginx_pid=""
}
for n in $jokes; do
  rm -rf "$work/db" && mkdir -p "$work/db"
  echo "== seeding EN with $n jokes (tone voice)"
  /usr/bin/time -f "   seeded in %e s" "$bin" seed --db "$work/db/jokes.sqlite" --media "$work/db/media" --editions EN \
    --per-edition "$n" --tellers 100 --tone
  # The whole audience comes from 127.0.0.1 here, standing in for many phones: no cap per address.
  taskset -c "$cores" "$bin" serve --port 0 --tls-port 0 --port-file "$work/port" --db "$work/db/jokes.sqlite" \
    --media "$work/db/media" --max-connections-per-address 16000 ${SERVER_ARGS:-} --quiet 2>"$work/server.log" &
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
  curl -s -H "Accept-Encoding: gzip" -d "$(sed -n 's/^wrk.body = "\(.*\)"$/\1/p' "$work/known.lua")" \
    "http://127.0.0.1:$port/en/req.php" > "$work/reply.gz"
  chmod 644 "$work/reply.gz"
  packed=$(wc -c < "$work/reply.gz")
  echo "   access reply: $plain bytes, $packed in gzip"
  base_rss=$(rss_kb "$server" VmRSS)
  # The audience's own clients run beside wrk, never on the server's cores (nginx's run has none).
  taskset -c "$wrk_cores" "$build/bench/server/hold_connections" "$port" "$idle" "$slow" "$hold_s" > "$work/held.txt" &
  pids+=("$!")
  sleep 3
  idle_rss=$(rss_kb "$server" VmRSS)
  taskset -c "$wrk_cores" "$build/bench/server/radio_listeners" 127.0.0.1 "$port" /radio/live.mp3 "$listeners" "$hold_s" \
    > "$work/listeners.txt" 2>&1 &
  pids+=("$!")
  sleep 3
  echo "   server RSS: $base_rss kB alone, $idle_rss kB with $idle idle and $slow slow connections" \
       "($(( (idle_rss - base_rss) * 1024 / (idle + slow) )) bytes each)"
  declare -A served=()
  for c in $conns; do served[$c]="$(measure "$c" "$work/known.lua" "http://127.0.0.1:$port/en/req.php")"; done
  wait "${pids[-1]}" || true
  wait "${pids[-2]}" || true
  echo "   $(cat "$work/listeners.txt" | tail -1)"
  echo "   $(cat "$work/held.txt")"
  echo "   server peak RSS: $(rss_kb "$server" VmHWM) kB"
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  # The floor: nginx with the cores to itself, the same bytes as a file, the same connections.
  echo 'wrk.headers["Accept-Encoding"] = "gzip"' > "$work/file.lua"
  start_nginx
  for c in $conns; do
    read -r rate p50 p99 <<<"${served[$c]}"
    read -r file _ <<<"$(measure "$c" "$work/file.lua" "http://127.0.0.1:$nginx_port/reply")"
    share=$(awk -v a="$rate" -v b="$file" 'BEGIN { printf "%.0f%%", (b > 0 ? 100 * a / b : 0) }')
    printf "%-8s %-6s %10s %9s %9s %12s %7s\n" "$n" "$c" "$rate" "$p50" "$p99" "$file" "$share" | tee -a "$work/table.txt"
  done
  stop_nginx
done
echo
echo "== access replies (gzip) with $listeners listeners, $idle idle and $slow slow connections held; server on cores $cores;"
echo "   nginx file/s: the same bytes from nginx on the same cores (share: the server's rate of it); load $(cut -d' ' -f1-3 /proc/loadavg)"
cat "$work/table.txt"
echo
if [ -z "${SKIP_NGINX:-}" ]; then
  echo "== MP3 files beside nginx (bench/server/load.sh)"
  DURATION="$duration" CONNECTIONS=64 "$root/bench/server/load.sh" "$bin" | tail -4
fi
