#!/usr/bin/env bash
# Load figures for the reference joke server, loopback only, bounded in time: access replies/s
# for an edition of 1,000 jokes and 100 tellers, and MP3 downloads/s beside nginx serving the
# same file from the same disk. Server and nginx are pinned to the same two cores.
#   bench/server/load.sh [path/to/joke-server]     (DURATION=10s CONNECTIONS=8 to change the run)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${1:-}"
if [ -z "$bin" ]; then
  for c in "$root/build/default/server/joke-server" "$root/build/server/joke-server"; do
    [ -x "$c" ] && bin="$c" && break
  done
fi
[ -x "${bin:-}" ] || { echo "load.sh: build joke-server first (cmake --preset default && cmake --build --preset default)" >&2; exit 2; }
for tool in wrk nginx taskset; do
  command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] || { echo "load.sh: $tool is missing (tools/setup)" >&2; exit 2; }
done
nginx_bin="$(command -v nginx || echo /usr/sbin/nginx)"
duration="${DURATION:-10s}"
conns="${CONNECTIONS:-8}"
cores="${CORES:-0,1}"
# wrk on other cores when the machine has them, so it does not take the servers' time.
if [ "$(nproc)" -ge 4 ]; then wrk_cores="${WRK_CORES:-2-$(( $(nproc) > 5 ? 5 : $(nproc) - 1 ))}"; else wrk_cores="${WRK_CORES:-0-$(( $(nproc) - 1 ))}"; fi

work="$(mktemp -d /tmp/jr-load-XXXXXX)"
server_pid=""
nginx_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "== seeding EN with 1,000 jokes by 100 tellers (tone voice)"
"$bin" seed --db "$work/jokes.sqlite" --media "$work/media" --editions EN --per-edition 1000 --tellers 100 --tone

taskset -c "$cores" "$bin" serve --port 0 --port-file "$work/port" --db "$work/jokes.sqlite" --media "$work/media" \
  2>"$work/server.log" &
server_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
port="$(cat "$work/port")"

# A port nobody answers on, for nginx.
nginx_port=""
for _ in $(seq 50); do
  p=$((20000 + RANDOM % 30000))
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then nginx_port=$p; break; fi
done
[ -n "$nginx_port" ] || { echo "load.sh: no free port for nginx" >&2; exit 1; }
mkdir -p "$work/nginx"
chmod -R a+rX "$work"
cat > "$work/nginx/nginx.conf" <<CONF
worker_processes 2;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  types { audio/mpeg mp3; }
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/media;
  }
}
CONF
taskset -c "$cores" "$nginx_bin" -p "$work/nginx" -c "$work/nginx/nginx.conf" 2>>"$work/nginx/error.log" &
nginx_pid=$!
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$nginx_port") 2>/dev/null && break; sleep 0.05; done

cat > "$work/access.lua" <<'LUA'
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
wrk.body = "params=access%7CORG%7Cen_US&fb_response=0%7C0%7C0%7C0%7C0%7C0%7C0%7C0&main_session_id=123456789&platform=ANDROID&version=A_34&country=EN"
LUA

# A returning phone's installation: a number the server did not issue would be answered as a new
# installation on every request (and is limited per address), which is not what phones do.
inst="$(curl -s -d 'params=welcome%7C&main_session_id=NaN&platform=ANDROID&version=A_34&country=NA' \
  "http://127.0.0.1:$port/en/req.php" | cut -d'|' -f3)"
sed -i "s/main_session_id=123456789/main_session_id=$inst/" "$work/access.lua"

id="$(ls "$work/media/en/data" | sed -n '500p' | sed 's/\.mp3$//')"
size="$(stat -c %s "$work/media/en/data/$id.mp3")"
reply_bytes="?"
if command -v curl >/dev/null; then
  reply_bytes="$(curl -s -d "$(sed -n 's/^wrk.body = "\(.*\)"$/\1/p' "$work/access.lua")" "http://127.0.0.1:$port/en/req.php" | wc -c)"
fi

rate() { sed -n 's/^Requests\/sec: *//p' "$1"; }
echo "== access replies (reply of $reply_bytes bytes), $duration, $conns connections, server on cores $cores, wrk on $wrk_cores"
taskset -c "$wrk_cores" wrk -t2 -c"$conns" -d"$duration" -s "$work/access.lua" "http://127.0.0.1:$port/en/req.php" | tee "$work/access.txt"
echo "== MP3 downloads of one $size-byte joke from joke-server"
taskset -c "$wrk_cores" wrk -t2 -c"$conns" -d"$duration" "http://127.0.0.1:$port/en/data/$id.mp3" | tee "$work/mp3-server.txt"
echo "== the same file from nginx (2 workers on cores $cores)"
taskset -c "$wrk_cores" wrk -t2 -c"$conns" -d"$duration" "http://127.0.0.1:$nginx_port/en/data/$id.mp3" | tee "$work/mp3-nginx.txt"

echo
echo "access replies/s:        $(rate "$work/access.txt")"
echo "MP3 downloads/s server:  $(rate "$work/mp3-server.txt")"
echo "MP3 downloads/s nginx:   $(rate "$work/mp3-nginx.txt")"
