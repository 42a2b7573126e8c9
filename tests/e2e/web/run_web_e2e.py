#!/usr/bin/python3
# The web app end to end: a seeded joke server on a free loopback port serving the built app at
# /app/, and headless Chromium as a phone (360 x 740, pixel ratio 2, touch, a fake microphone
# playing a WAV, autoplay allowed) running each script through the page's own script runner
# (/app/?script=NAME). Every failed step is printed; the screenshots stay in --out.
#
#   run_web_e2e.py --server build/default/server/joke-server --www build/web/www --out DIR [NAME...]
#
# A script's "# app: KZ|MULTI" line picks the app build it runs on (KZ when none).
# Run with Debian's /usr/bin/python3 (python3-selenium); exits 1 when any step failed.
import argparse
import base64
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import wave

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service

HERE = os.path.dirname(os.path.abspath(__file__))


def write_voice(path, seconds=8.0):
    """A 300 Hz tone at amplitude 0.5 that swells a little: the fake microphone's voice."""
    rate = 44100
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        frames = bytearray()
        for i in range(int(seconds * rate)):
            env = 0.8 + 0.2 * math.sin(i / 3000.0)
            frames += struct.pack("<h", int(16383 * env * math.sin(2 * math.pi * 300 * i / rate)))
        w.writeframes(bytes(frames))


def start_server(binary, www, work):
    db, media = os.path.join(work, "jokes.sqlite"), os.path.join(work, "media")
    subprocess.run([binary, "seed", "--db", db, "--media", media, "--per-edition", "3"], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    port_file = os.path.join(work, "port")
    log = open(os.path.join(work, "server.log"), "w")
    proc = subprocess.Popen([binary, "serve", "--port", "0", "--port-file", port_file, "--db", db,
                             "--media", media, "--web-app", www, "--quiet"], stdout=log, stderr=log)
    for _ in range(300):
        if os.path.exists(port_file) and open(port_file).read().strip():
            return proc, int(open(port_file).read().strip())
        if proc.poll() is not None:
            break
        time.sleep(0.05)
    proc.kill()
    raise RuntimeError("the joke server did not start: " + open(os.path.join(work, "server.log")).read())


def phone(work, voice):
    o = Options()
    o.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    profile = tempfile.mkdtemp(prefix="profile-", dir=work)
    args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + profile, "--autoplay-policy=no-user-gesture-required",
            "--use-fake-ui-for-media-stream", "--use-fake-device-for-media-stream",
            "--use-file-for-fake-audio-capture=" + voice, "--window-size=360,740"]
    if os.geteuid() == 0:
        args.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
    for a in args:
        o.add_argument(a)
    o.add_experimental_option("mobileEmulation", {
        "deviceMetrics": {"width": 360, "height": 740, "pixelRatio": 2.0, "touch": True},
        "userAgent": "Mozilla/5.0 (Linux; Android 14; Phone) AppleWebKit/537.36 (KHTML, like Gecko) "
                     "Chrome/120.0 Mobile Safari/537.36"})
    o.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    return webdriver.Chrome(service=Service(driver), options=o)


def script_app(path):
    for line in open(path):
        m = re.match(r"#\s*app:\s*(\w+)", line)
        if m:
            return m.group(1)
    return "KZ"


def run_one(base, name, app, out, work, voice, timeout_s):
    d = phone(work, voice)
    try:
        d.set_page_load_timeout(30)
        d.get(f"{base}/app/?script={name}&app={app}&nosw=1")
        deadline = time.time() + timeout_s
        result = None
        while time.time() < deadline:
            result = d.execute_script("return window.jrScript")
            if result and result.get("done"):
                break
            time.sleep(0.25)
        result = result or {}
        shots = d.execute_script("return window.jrShots || []") or []
        folder = os.path.join(out, name)
        os.makedirs(folder, exist_ok=True)
        for s in shots:
            target = os.path.join(folder, os.path.basename(s["name"]))
            with open(target, "wb") as f:
                f.write(base64.b64decode(s["png"].split(",", 1)[1]))
        d.save_screenshot(os.path.join(folder, "page.png"))
        log = [e["message"] for e in d.get_log("browser")]
        with open(os.path.join(folder, "console.txt"), "w") as f:
            f.write("\n".join(log) + "\n")
        lines = list(result.get("log", []))
        failures = int(result.get("failures", 0))
        if not result.get("done"):
            lines.append(f"script did not end within {timeout_s} s")
            failures += 1
        return failures, lines, len(shots)
    finally:
        d.quit()


def run_offline(base, out, work, voice):
    """The app shell from the service worker: loaded once online, the page opens again with the
    network gone, draws the app and says it is offline."""
    d = phone(work, voice)
    lines = []
    try:
        d.get(f"{base}/app/?app=KZ")
        for _ in range(100):
            if d.execute_script("return !!(navigator.serviceWorker && navigator.serviceWorker.controller)"):
                break
            time.sleep(0.1)
        else:
            lines.append("the service worker never took the page")
        # The worker caches the whole shell while it installs; give it a moment to finish.
        time.sleep(1.0)
        d.execute_cdp_cmd("Network.enable", {})
        d.execute_cdp_cmd("Network.emulateNetworkConditions",
                          {"offline": True, "latency": 0, "downloadThroughput": 0, "uploadThroughput": 0})
        d.get(f"{base}/app/?app=KZ")
        drawn = False
        for _ in range(100):
            if d.execute_script("return !!window.jrFirstFrameMs"):
                drawn = True
                break
            time.sleep(0.1)
        if not drawn:
            lines.append("offline, the app was not drawn from the service worker's cache")
        time.sleep(1.0)
        notice = d.execute_script(
            "var n = document.getElementById('notice'); return n && n.style.display != 'none' ? n.textContent : ''")
        if "offline" not in (notice or ""):
            lines.append(f"offline, the page does not say so (notice: {notice!r})")
        folder = os.path.join(out, "offline")
        os.makedirs(folder, exist_ok=True)
        d.save_screenshot(os.path.join(folder, "page.png"))
    finally:
        d.quit()
    return len(lines), lines


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--server", required=True)
    p.add_argument("--www", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--timeout", type=float, default=120)
    p.add_argument("names", nargs="*")
    a = p.parse_args()
    names = [n for n in a.names if n != "offline"] if a.names else sorted(
        f[:-7] for f in os.listdir(HERE) if f.endswith(".script"))
    os.makedirs(a.out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="jr-web-e2e-")
    voice = os.path.join(work, "voice.wav")
    write_voice(voice)
    server, port = start_server(a.server, os.path.abspath(a.www), work)
    passed = failed = 0
    try:
        for name in names:
            app = script_app(os.path.join(HERE, name + ".script"))
            t0 = time.time()
            failures, lines, shots = run_one(f"http://127.0.0.1:{port}", name, app, a.out, work, voice,
                                             a.timeout)
            for line in lines:
                print(f"  {name}: {line}")
            status = "ok" if failures == 0 else f"{failures} failed step(s)"
            print(f"web e2e {name} ({app}): {status}, {shots} screenshot(s), {time.time() - t0:.1f} s")
            if failures == 0:
                passed += 1
            else:
                failed += 1
        if not a.names or "offline" in a.names:
            t0 = time.time()
            failures, lines = run_offline(f"http://127.0.0.1:{port}", a.out, work, voice)
            for line in lines:
                print(f"  offline: {line}")
            print(f"web e2e offline (service worker): {'ok' if not failures else 'failed'}, {time.time() - t0:.1f} s")
            passed, failed = (passed + 1, failed) if not failures else (passed, failed + 1)
    finally:
        server.terminate()
        server.wait(10)
        shutil.rmtree(work, ignore_errors=True)
    print(f"web e2e: screenshots in {a.out}")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
