#!/usr/bin/python3
# Figures of the web app in headless Chromium as a phone against a seeded joke server on
# loopback: the first frame after navigation, one frame's drawing time, sound underruns while a
# joke plays (JR_BENCH_PLAY_S seconds, 60 by default), the page's long tasks and the wasm memory
# before and after; the first and second start on slow 4G with the CPU 4x slower (DevTools
# throttling) and the underruns and long tasks as a joke starts there; the browser's CPU (all its
# processes, from /proc) on a blank page, on the app's still home screen and while a joke plays
# (JR_BENCH_CPU_S seconds each). With JR_BENCH_LONG=1 every joke is three minutes long (a mono
# 64 kbps tone made with lame). With --starts N only the first start, N times (each with its tasks
# over 50 ms), beside the slow link's floor. Prints figures; asserts nothing.
#   bench_web.py --server build/default/server/joke-server --www build/web/www
import argparse
import glob
import math
import os
import shutil
import statistics
import struct
import subprocess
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


def long_jokes(work):
    """Every seeded joke becomes one 3-minute MP3 (a voice-like tone, mono, 64 kbps)."""
    raw, mp3 = os.path.join(work, "long.raw"), os.path.join(work, "long.mp3")
    sr = 44100
    with open(raw, "wb") as f:
        for i in range(180 * sr):
            t = i / sr
            env = max(0.0, math.sin(2 * math.pi * 2.3 * t)) ** 2
            f.write(struct.pack("<h", int(9000 * env * math.sin(2 * math.pi * (160 + 30 * math.sin(4 * t)) * t))))
    subprocess.run(["lame", "--quiet", "-r", "-s", "44.1", "--bitwidth", "16", "--signed", "--little-endian",
                    "-m", "m", "-b", "64", raw, mp3], check=True)

    def prepare(media):
        for f in glob.glob(os.path.join(media, "*", "data", "*.mp3")):
            shutil.copyfile(mp3, f)
    return prepare


def tree_cpu_s(root):
    """CPU seconds (user + system) of a process and all its descendants, from /proc."""
    kids, total = {}, 0.0
    stats = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        stats[int(pid)] = fields
        kids.setdefault(int(fields[1]), []).append(int(pid))
    tick = os.sysconf("SC_CLK_TCK")
    todo = [root]
    while todo:
        pid = todo.pop()
        if pid in stats:
            total += (int(stats[pid][11]) + int(stats[pid][12])) / tick
        todo += kids.get(pid, [])
    return total


def cpu_share(d, seconds):
    """The browser's CPU over `seconds`, in % of one core (all its processes)."""
    root = d.service.process.pid
    c0, t0 = tree_cpu_s(root), time.time()
    time.sleep(seconds)
    return 100.0 * (tree_cpu_s(root) - c0) / (time.time() - t0)


def idle_and_playing_cpu(base, work, voice, seconds):
    """CPU of a blank page, of the app's still home screen, and while a joke plays."""
    out = {}
    d = e2e.phone(work, voice)
    try:
        d.get("about:blank")
        time.sleep(2)
        out["blank page"] = cpu_share(d, seconds)
        d.get(f"{base}/app/?app=KZ&nosw=1")
        for _ in range(200):
            if d.execute_script("return !!window.jrFirstFrameMs"):
                break
            time.sleep(0.05)
        time.sleep(6)  # the list arrives, the silent sound context goes to rest
        out["still home screen"] = cpu_share(d, seconds)
        out["resting"] = d.execute_script("return !!window.jrLoopResting")
        d.get(f"{base}/app/?script=listen&app=KZ&nosw=1")
        for _ in range(400):
            r = d.execute_script("return window.jrScript")
            if r and r.get("done"):
                break
            time.sleep(0.1)
        time.sleep(2)  # past the joke's start (its download and first blocks)
        out["joke playing"] = cpu_share(d, seconds)
        out["still playing"] = d.execute_script("return Module.jrAudio.ctx.state == 'running' && "
                                                "Module.jrAudio.level > 0")
    finally:
        d.quit()
    return out


# DevTools' "Slow 4G": 150 ms round trip, 1.6 Mbit/s down, 750 kbit/s up; the CPU 4x slower.
SLOW_4G = {"offline": False, "latency": 150, "downloadThroughput": 1.6e6 / 8, "uploadThroughput": 750e3 / 8}

TRANSFER_JS = """
var all = performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'));
return all.reduce(function (n, e) { return n + (e.transferSize || 0); }, 0);
"""


def slow_starts(base, work, voice):
    """First start (a fresh profile) and second start (the service worker's cache) on slow 4G
    with the CPU 4x slower: the first frame after navigation and the bytes that came over the
    network, then the long tasks and underruns as a joke starts."""
    d = e2e.phone(work, voice)
    out = []
    try:
        d.execute_cdp_cmd("Network.enable", {})
        d.execute_cdp_cmd("Network.emulateNetworkConditions", SLOW_4G)
        d.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 4})
        for run in ("first", "second"):
            d.get("about:blank")
            t0 = time.time()
            d.get(f"{base}/app/?app=KZ")
            ms = None
            for _ in range(600):
                ms = d.execute_script("return window.jrFirstFrameMs")
                if ms:
                    break
                time.sleep(0.05)
            out.append((run, ms, d.execute_script(TRANSFER_JS), time.time() - t0))
            # The worker installs the shell while the first start runs; let it finish.
            for _ in range(300):
                if d.execute_script("return !!(navigator.serviceWorker && navigator.serviceWorker.controller)"):
                    break
                time.sleep(0.1)
            time.sleep(3)
        d.execute_script("window.jrLongTasks = []; new PerformanceObserver(l => l.getEntries().forEach("
                         "e => window.jrLongTasks.push(e.duration))).observe({type: 'longtask'});")
        d.get(f"{base}/app/?script=listen&app=KZ")
        d.execute_script("window.jrLongTasks = []; new PerformanceObserver(l => l.getEntries().forEach("
                         "e => window.jrLongTasks.push([e.duration, e.startTime]))).observe({type: 'longtask', buffered: true});")
        for _ in range(600):
            r = d.execute_script("return window.jrScript")
            if r and r.get("done"):
                break
            time.sleep(0.1)
        time.sleep(3)
        under = d.execute_script("return (Module.jrAudio && Module.jrAudio.underruns) || 0")
        # Each long task with where it began, from the first frame on (negative: before it).
        first = d.execute_script("return window.jrFirstFrameMs") or 0
        tasks = [(ms, start - first) for ms, start in d.execute_script("return window.jrLongTasks || []")]
    finally:
        d.quit()
    return out, under, tasks


FLOOR_JS = "var n = performance.getEntriesByType('navigation')[0]; return n ? n.responseEnd : null"


# The page's tasks over 50 ms from its very start (the observer is set before the page's own code).
LONG_TASKS_JS = ("window.jrLongTasks = []; new PerformanceObserver(l => l.getEntries().forEach("
                 "e => window.jrLongTasks.push([e.duration, e.startTime]))).observe({type: 'longtask', buffered: true});")


def start_ranges(base, work, voice, runs):
    """First starts only, each on a fresh profile (slow 4G, CPU 4x), beside the floor of the same
    link: the page's icon (787 bytes) loaded as a page, its last byte after navigation. Also the
    page's tasks over 50 ms up to 4 s after the first frame, each with where it began from it."""
    floors, firsts, sizes, tasks = [], [], [], []
    for _ in range(runs):
        d = e2e.phone(work, voice)
        try:
            d.execute_cdp_cmd("Network.enable", {})
            d.execute_cdp_cmd("Network.emulateNetworkConditions", SLOW_4G)
            d.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 4})
            d.get(f"{base}/app/icon.svg")
            floors.append(d.execute_script(FLOOR_JS))
            d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": LONG_TASKS_JS})
            d.get(f"{base}/app/?app=KZ&nosw=1")
            ms = None
            for _ in range(600):
                ms = d.execute_script("return window.jrFirstFrameMs")
                if ms:
                    break
                time.sleep(0.05)
            if not ms:
                raise RuntimeError("the first start drew no frame within 30 s")
            firsts.append(ms)
            sizes.append(d.execute_script(TRANSFER_JS))
            time.sleep(4)  # the list, the pictures and the sound's start after the first frame
            tasks.append([(t, at - ms) for t, at in d.execute_script("return window.jrLongTasks || []")])
        finally:
            d.quit()
    return floors, firsts, sizes, tasks


WASM_MB = "return (typeof wasmMemory != 'undefined' ? wasmMemory.buffer.byteLength : Module.HEAPU8.length) / 1048576"


def frames_and_underruns(base, work, voice, play_s):
    d = e2e.phone(work, voice)
    try:
        d.get(f"{base}/app/?script=listen&app=KZ&nosw=1")
        # Tasks of the page's thread over 50 ms (the browser's long-task entries, from the load on).
        d.execute_script("window.jrLongTasks = []; new PerformanceObserver(l => l.getEntries().forEach("
                         "e => window.jrLongTasks.push(e.duration))).observe({type: 'longtask', buffered: true});")
        for _ in range(400):
            r = d.execute_script("return window.jrScript")
            if r and r.get("done"):
                break
            time.sleep(0.1)
        d.execute_script("window.jrFrameTimes = [];")
        mem_before = d.execute_script(WASM_MB)
        time.sleep(play_s)
        times = d.execute_script("return window.jrFrameTimes || []")
        under = d.execute_script("return (Module.jrAudio && Module.jrAudio.underruns) || 0")
        running = d.execute_script("return !!(Module.jrAudio && Module.jrAudio.ctx && Module.jrAudio.ctx.state == 'running')")
        mem_after = d.execute_script(WASM_MB)
        long_tasks = d.execute_script("return window.jrLongTasks || []")
        return times, under, running, (mem_before, mem_after), long_tasks
    finally:
        d.quit()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--server", required=True)
    p.add_argument("--www", required=True)
    p.add_argument("--loads", type=int, default=7)
    p.add_argument("--starts", type=int, default=0,
                   help="only the first start on slow 4G and CPU 4x, this many times, beside the link's floor")
    a = p.parse_args()
    play_s = float(os.environ.get("JR_BENCH_PLAY_S", "60"))
    import tempfile
    work = tempfile.mkdtemp(prefix="jr-web-bench-")
    voice = os.path.join(work, "voice.wav")
    e2e.write_voice(voice)
    prepare = long_jokes(work) if os.environ.get("JR_BENCH_LONG") else None
    server, port = e2e.start_server(a.server, os.path.abspath(a.www), work, prepare)
    base = f"http://127.0.0.1:{port}"
    try:
        if a.starts:
            floors, firsts, sizes, tasks = start_ranges(base, work, voice, a.starts)
            print(f"first start on slow 4G, CPU 4x, {a.starts} fresh profiles: first frame "
                  f"{min(firsts):.0f}-{max(firsts):.0f} ms (median {statistics.median(firsts):.0f}), "
                  f"{min(sizes) / 1024:.0f}-{max(sizes) / 1024:.0f} KB over the network; the link's floor "
                  f"(a 787-byte page) {min(floors):.0f}-{max(floors):.0f} ms  (goal: first <= 3000 ms)")
            for k, ts in enumerate(tasks):
                where = ", ".join(f"{t:.0f} ms at {at:+.0f}" for t, at in ts)
                print(f"  start {k + 1}: {len(ts)} task(s) over 50 ms{' (%s ms from the first frame)' % where if ts else ''}")
            print(f"  starts with a task over 50 ms: {sum(1 for ts in tasks if ts)} of {len(tasks)}; longest per start: "
                  f"{', '.join('%.0f' % max([t for t, _ in ts] or [0]) for ts in tasks)} ms  (goal: none over 50 ms)")
            return 0
        ff = first_frames(base, work, voice, a.loads)
        if ff:
            print(f"first frame after navigation: median {statistics.median(ff):.0f} ms, "
                  f"best {min(ff):.0f} ms, worst {max(ff):.0f} ms over {len(ff)} loads")
        starts, under4, tasks4 = slow_starts(base, work, voice)
        for run, ms, sent, wall in starts:
            print(f"{run} start on slow 4G, CPU 4x: first frame {ms:.0f} ms after navigation, "
                  f"{sent / 1024:.0f} KB over the network (goals: first <= 3000 ms, second <= 1000 ms)")
        where = ", ".join(f"{ms:.0f} ms at {at:+.0f}" for ms, at in tasks4)
        print(f"as a joke starts on slow 4G, CPU 4x: {under4} underrun(s), {len(tasks4)} task(s) over 50 ms"
              f"{' (%s ms from the first frame)' % where if tasks4 else ''} (goals: 0, none over 50 ms)")
        cpu_s = float(os.environ.get("JR_BENCH_CPU_S", "10"))
        cpu = idle_and_playing_cpu(base, work, voice, cpu_s)
        print(f"browser CPU over {cpu_s:.0f} s, % of one core: blank page {cpu['blank page']:.1f}, "
              f"still home screen {cpu['still home screen']:.1f} (frame loop resting: {cpu['resting']}), "
              f"joke playing {cpu['joke playing']:.1f} (sound still flowing at the end: {cpu['still playing']}; "
              f"JR_BENCH_LONG=1 for jokes longer than the window)  (goals: idle <= 1, playing <= 8)")
        times, under, running, mem, long_tasks = frames_and_underruns(base, work, voice, play_s)
        if times:
            t = sorted(times)
            print(f"one frame's drawing: median {statistics.median(t):.2f} ms, "
                  f"p95 {t[int(len(t) * 0.95)]:.2f} ms, max {t[-1]:.2f} ms over {len(t)} frames")
        print(f"sound underruns while playing {play_s:.0f} s: {under} (sound card running: {running})")
        print(f"page tasks over 50 ms from the load to the end of playing: {len(long_tasks)}"
              f"{', longest %.0f ms' % max(long_tasks) if long_tasks else ''}")
        if mem[0] is not None:
            print(f"wasm memory: {mem[0]:.1f} MB when the joke starts, {mem[1]:.1f} MB after {play_s:.0f} s"
                  f"{' of a 3-minute joke' if prepare else ''}")
    finally:
        server.terminate()
        server.wait(10)
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
