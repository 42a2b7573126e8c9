#!/usr/bin/env bash
# The phone-budget figures of the desktop app, measured with GNU time -v on the real program
# against a seeded reference server (software renderer, 2x, headless):
#   idle on the home screen for 20 s, playing a joke for 20 s, five jokes (each 3 minutes long),
#   CPU share and peak RSS of each run, and the first frame's time.
#   bench/desktop/figures.sh [BUILD_DIR]   (default build/default)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/default}"
app="$build/main/jokeradio"; [ -x "$app" ] || app="$build/platform/desktop/jokeradio"
server="$build/server/joke-server"
[ -x "$app" ] && [ -x "$server" ] || { echo "figures.sh: build jokeradio and joke-server first" >&2; exit 2; }
tmp="$(mktemp -d)"; srv_pid=""
cleanup() { [ -n "$srv_pid" ] && kill "$srv_pid" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$tmp"; }
trap cleanup EXIT
[ -n "${KEEP:-}" ] && trap - EXIT
cd "$tmp"
"$server" seed --db jokes.sqlite --media media --per-edition 5 --tone >/dev/null 2>&1
# Every joke of the edition becomes a three-minute one (a voice-like tone, mono, 64 kbps).
python3 - <<'PY'
import math, struct
sr = 44100
with open("long.raw", "wb") as f:
    for i in range(180 * sr):
        t = i / sr
        env = max(0.0, math.sin(2 * math.pi * 2.3 * t)) ** 2
        f.write(struct.pack("<h", int(9000 * env * math.sin(2 * math.pi * (160 + 30 * math.sin(4 * t)) * t))))
PY
lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian -m m -b 64 long.raw long.mp3
for f in media/ro/data/*.mp3; do cp long.mp3 "$f"; done
"$server" serve --port 0 --port-file port --db jokes.sqlite --media media --quiet >server.log 2>&1 &
srv_pid=$!
for _ in $(seq 100); do [ -s port ] && break; sleep 0.1; done
port="$(cat port)"
sed "s/127.0.0.1:8080/127.0.0.1:$port/g" "$root/assets/config.json" >config.json
run() {  # run NAME ARGS...: GNU time's CPU share and peak RSS of one app run
  local name="$1"; shift
  rm -rf "data_$name"
  # A failed step (a wait that times out, a tap on nothing) fails the run, and so the bench.
  if ! /usr/bin/time -v "$app" --headless --config config.json --data "data_$name" "$@" >"$name.out" 2>"$name.time"; then
    echo "figures.sh: the run \"$name\" failed:" >&2
    grep -v '^\s' "$name.time" | tail -5 >&2
    tail -5 "$name.out" >&2
    exit 1
  fi
  printf '%-34s CPU %5s of a core, peak RSS %6.1f MB, wall %s\n' "$name" \
    "$(sed -n 's/.*Percent of CPU this job got: //p' "$name.time")" \
    "$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$name.time" | awk '{print $1/1024}')" \
    "$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$name.time")"
}
cat >play.script <<'S'
wait-until button_listen_one visible 15000
tap button_listen_one
wait-until button_play visible 8000
wait 1000
tap button_play
wait-until button_pause visible 8000
wait 20000
S
{  # five jokes, 3 s of each, a swipe to the next between them
  printf 'wait-until button_listen_one visible 15000\ntap button_listen_one\n'
  for i in 1 2 3 4 5; do
    [ "$i" = 1 ] || echo "swipe left"
    # The fourth joke is the one the advert counter falls on: the advert shows and is closed.
    [ "$i" = 4 ] && printf 'wait-until ad_close visible 8000\nwait 600\ntap ad_close\nwait-until ad_close hidden 2000\n'
    printf 'wait-until button_play visible 8000\nwait 1000\ntap button_play\n'
    printf 'wait-until button_pause visible 8000\nwait 3000\n'
  done
} >five.script
[ -n "${ONLY_FIVE:-}" ] && { run "five 3-minute jokes, 3 s each" --script five.script; cat five*.out; exit 0; }
[ -n "${ONLY_PLAY:-}" ] && { run "playing a joke, 20 s" --script play.script; cat play*.out; echo "$tmp"; exit 0; }
run "start only (first frame)" --exit-after-first-frame
run "idle on the home screen, 20 s" --run-ms 20000
run "playing a joke, 20 s" --script play.script
run "five 3-minute jokes, 3 s each" --script five.script
for i in 1 2 3 4 5; do
  JOKERADIO_TRACE=1 "$app" --headless --config config.json --data data_ff --exit-after-first-frame 2>&1 |
    sed -n 's/jokeradio: *\([0-9.]*\) ms first frame presented/\1/p'
done | sort -n | awk '{a[NR]=$1} END {printf "first frame (5 runs, ms from start): min %s, median %s, max %s\n", a[1], a[3], a[5]}'
