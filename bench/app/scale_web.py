#!/usr/bin/python3
# The scale bench on the web app in headless Chromium as a phone (2x) against the seeded joke
# server on loopback: each case on a fresh page of the bench's build (bench/app/www, made by the
# target jokeradio_scale), which reaches the home screen, then runs the same measure as the
# desktop's bench_scale and leaves its figures in window.jrScale. Prints one line per case (the
# wasm memory for the memory figure, the page's JS heap beside it). Exits 1 when a case fails.
#   scale_web.py --server build/default/server/joke-server --www build/web/bench/app/www [CASE...]
import argparse
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e", "web"))
import run_web_e2e as e2e  # noqa: E402  the same server and phone as the end-to-end scripts

CASES = ["1k", "10k", "100k", "10k-tellers"]
JOKES = {"1k": 1000, "10k": 10000, "100k": 100000, "10k-tellers": 1000}
JS_HEAP_MB = "return performance.memory ? performance.memory.usedJSHeapSize / 1048576 : -1"
# The joke list the server sent, kept for a start without the network: its store's entry in
# localStorage, and the list itself in it or beside it in IndexedDB (read once committed there):
# where it is, its length and how many jokes it lists.
KEPT_LIST = """
var done = arguments[arguments.length - 1];
var keys = Object.keys(localStorage).filter(function (k) { return /_kept_list$/.test(k); });
if (keys.length != 1) return done([false, keys.length + " kept-list entries", 0]);
var v = JSON.parse(localStorage.getItem(keys[0])).offline_list;
if (!v) return done([false, "no list in " + keys[0], 0]);
function jokes(list) { return parseInt(list.split("|", 3)[2], 10); }
if (v[0] == "t") return done([true, "in its entry, " + v[1].length + " characters", jokes(v[1])]);
var req = indexedDB.open("jokeradio");
req.onerror = function () { done([false, "no durable storage", 0]); };
req.onsuccess = function () {
  var g = req.result.transaction("stores").objectStore("stores").get(keys[0] + "\\noffline_list\\n" + v[1]);
  g.onsuccess = function () {
    done(typeof g.result == "string" ? [true, "beside, " + g.result.length + " characters", jokes(g.result)]
                                     : [false, "its record " + v[1] + " is missing", 0]);
  };
  g.onerror = function () { done([false, "its record cannot be read", 0]); };
};
"""


def run_case(base, work, voice, name, timeout_s):
    d = e2e.phone(work, voice)
    try:
        d.get(f"{base}/app/?scale={name}&nosw=1")
        t0 = time.time()
        r = None
        while time.time() - t0 < timeout_s:
            r = d.execute_script("return window.jrScale || null")
            if r and r.get("done"):
                break
            # The app could not start, or stopped (the page's own reports).
            stopped = d.execute_script("return window.jrStartError || (window.jrScript && window.jrScript.failures"
                                       " && window.jrScript.log.join(' ')) || null")
            if stopped:
                return False, f"{name}: {stopped}"
            time.sleep(0.2)
        if not r or not r.get("done"):
            return False, f"{name}: no figures within {timeout_s:.0f} s"
        if not r.get("ok"):
            logs = [e["message"] for e in d.get_log("browser")][-10:]
            return False, f"{name}: {r.get('error')}\n  " + "\n  ".join(logs)
        d.set_script_timeout(30)
        kept, where, listed = d.execute_async_script(KEPT_LIST)
        line = f"{r['line']} | JS heap {d.execute_script(JS_HEAP_MB):.1f} MB | kept list {where}, {listed} jokes"
        if not kept or listed != JOKES[name]:
            return False, f"{line}\n{name}: the joke list is not kept for a start without the network"
        return True, line
    finally:
        d.quit()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--server", required=True)
    p.add_argument("--www", required=True)
    p.add_argument("--timeout", type=float, default=240)
    p.add_argument("cases", nargs="*", default=CASES)
    a = p.parse_args()
    unknown = [c for c in a.cases if c not in CASES]
    if unknown:
        print(f"scale_web: no such case {' '.join(unknown)} ({' '.join(CASES)})", file=sys.stderr)
        return 2
    if not os.path.exists(os.path.join(a.www, "jokeradio.wasm")):
        print(f"scale_web: no bench page in {a.www} (cmake --build --preset web --target jokeradio_scale)",
              file=sys.stderr)
        return 2
    work = tempfile.mkdtemp(prefix="jr-scale-web-")
    voice = os.path.join(work, "voice.wav")
    e2e.write_voice(voice)
    server, port = e2e.start_server(a.server, os.path.abspath(a.www), work)
    base = f"http://127.0.0.1:{port}"
    ok = True
    try:
        print("case          jokes tellers (web, headless Chromium, 2x; times in ms; goals: reply 60/500, "
              "filter 16/100, drag 4, wasm memory 55/120/50 MB)", flush=True)
        for name in a.cases:
            good, line = run_case(base, work, voice, name, a.timeout)
            print(line, flush=True)
            if not good:
                print(f"scale_web: the case {name} failed", file=sys.stderr)
                ok = False
    finally:
        server.terminate()
        server.wait(10)
        shutil.rmtree(work, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
