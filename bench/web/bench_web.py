#!/usr/bin/python3
# Figures of the web app in headless Chromium as a phone against a seeded joke server on
# loopback: the first frame after navigation, one frame's drawing time, and sound underruns while
# a joke plays (JR_BENCH_PLAY_S seconds, 60 by default). Prints figures; asserts nothing.
#   bench_web.py --server build/default/server/joke-server --www build/web/www
import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e", "web"))
import run_web_e2e as e2e  # noqa: E402  the same server and phone as the end-to-end scripts


def first_frames(base, work, voice, loads):
    out = []
    d = e2e.phone(work, voice)
    try:
        for _ in range(loads):
            d.get(f"{base}/app/?app=KZ&nosw=1")
            for _ in range(200):
                ms = d.execute_script("return window.jrFirstFrameMs")
                if ms:
                    out.append(float(ms))
                    break
                time.sleep(0.05)
    finally:
        d.quit()
    return out


def frames_and_underruns(base, work, voice, play_s):
    d = e2e.phone(work, voice)
    try:
        d.get(f"{base}/app/?script=listen&app=KZ&nosw=1")
        for _ in range(400):
            r = d.execute_script("return window.jrScript")
            if r and r.get("done"):
                break
            time.sleep(0.1)
        d.execute_script("window.jrFrameTimes = [];")
        time.sleep(play_s)
        times = d.execute_script("return window.jrFrameTimes || []")
        under = d.execute_script("return (Module.jrAudio && Module.jrAudio.underruns) || 0")
        running = d.execute_script("return !!(Module.jrAudio && Module.jrAudio.ctx && Module.jrAudio.ctx.state == 'running')")
        return times, under, running
    finally:
        d.quit()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--server", required=True)
    p.add_argument("--www", required=True)
    p.add_argument("--loads", type=int, default=7)
    a = p.parse_args()
    play_s = float(os.environ.get("JR_BENCH_PLAY_S", "60"))
    import tempfile
    import shutil
    work = tempfile.mkdtemp(prefix="jr-web-bench-")
    voice = os.path.join(work, "voice.wav")
    e2e.write_voice(voice)
    server, port = e2e.start_server(a.server, os.path.abspath(a.www), work)
    base = f"http://127.0.0.1:{port}"
    try:
        ff = first_frames(base, work, voice, a.loads)
        if ff:
            print(f"first frame after navigation: median {statistics.median(ff):.0f} ms, "
                  f"best {min(ff):.0f} ms, worst {max(ff):.0f} ms over {len(ff)} loads")
        times, under, running = frames_and_underruns(base, work, voice, play_s)
        if times:
            t = sorted(times)
            print(f"one frame's drawing: median {statistics.median(t):.2f} ms, "
                  f"p95 {t[int(len(t) * 0.95)]:.2f} ms, max {t[-1]:.2f} ms over {len(t)} frames")
        print(f"sound underruns while playing {play_s:.0f} s: {under} (sound card running: {running})")
    finally:
        server.terminate()
        server.wait(10)
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
