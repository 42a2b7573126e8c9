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
JS_HEAP_MB = "return performance.memory ? performance.memory.usedJSHeapSize / 1048576 : -1"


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
        return True, f"{r['line']} | JS heap {d.execute_script(JS_HEAP_MB):.1f} MB"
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
