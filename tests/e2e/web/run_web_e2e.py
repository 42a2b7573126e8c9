#!/usr/bin/python3
# The web app end to end: a seeded joke server on a free loopback port serving the built app at
# /app/, and headless Chromium as a phone (360 x 740, pixel ratio 2, touch, a fake microphone
# playing a WAV, autoplay allowed) running each script through the page's own script runner
# (/app/?script=NAME). Every failed step is printed; the screenshots stay in --out.
#
#   run_web_e2e.py --server build/default/server/joke-server --www build/web/www --out DIR
#                  [--desktop build/default/main/jokeradio] [NAME... | offline | twins]
#
# A script's "# then: NAME" lines run NAME afterwards on the same browser profile (a new run of
# the app on what the browser kept), "# then-block: PATTERN" with those addresses cut off first;
# "# dump-text: FILE CONTROL TEXT" checks that CONTROL's text in the dump FILE holds TEXT.
# Besides the scripts: "mirror" (the accessibility tree after a fresh load), "offline" (the app shell from the service worker without the network) and,
# with --desktop, "twins" (the same screen drawn by the desktop and the web renderer, compared).
# A script's "# app: KZ|MULTI" line picks the app build it runs on (KZ when none); its
# "# mic-level: N" line is the level the fake microphone's blocks must read; its "# typed: WORD"
# line is what the phone's keyboard types once the page has focused its hidden text field; "# mic:
# refused" refuses the microphone, and "# notice: WORD" is a word the page's notice must show;
# "# autoplay: refused" runs it in a browser that lets sound start only after a user's gesture,
# and "# real-tap: FILE CONTROL" then taps CONTROL (its place in the dump FILE) with a real touch
# after the script and checks that the sound runs and flows.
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
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service

HERE = os.path.dirname(os.path.abspath(__file__))


def write_voice(path, seconds=8.0):
    """The fake microphone's voice: a 300 Hz square tone at exactly half of full scale, so its
    activity level reads 50 % when the browser hands the samples over untouched."""
    rate = 44100
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        frames = bytearray()
        for i in range(int(seconds * rate)):
            frames += struct.pack("<h", 16384 if math.sin(2 * math.pi * 300 * i / rate) >= 0 else -16384)
        w.writeframes(bytes(frames))


def start_server(binary, www, work, prepare_media=None):
    db, media = os.path.join(work, "jokes.sqlite"), os.path.join(work, "media")
    subprocess.run([binary, "seed", "--db", db, "--media", media, "--per-edition", "3"], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if prepare_media:
        prepare_media(media)  # e.g. the benchmark's longer jokes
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


def phone(work, voice, mic_allowed=True, autoplay=True, size=(360, 740)):
    if ENGINE == "webkit":
        return webkit_phone(work, voice, mic_allowed, autoplay)
    o = Options()
    o.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    profile = tempfile.mkdtemp(prefix="profile-", dir=work)
    args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + profile,
            "--autoplay-policy=" + ("no-user-gesture-required" if autoplay else "document-user-activation-required"),
            # Chromium lets Web Audio start without a gesture unless told to apply the policy to it.
            *([] if autoplay else ["--disable-features=AutoplayIgnoreWebAudio"]),
            "--use-fake-ui-for-media-stream" if mic_allowed else "--deny-permission-prompts",
            "--use-fake-device-for-media-stream",
            "--use-file-for-fake-audio-capture=" + voice, f"--window-size={size[0]},{size[1]}"]
    if os.geteuid() == 0:
        args.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
    for a in args:
        o.add_argument(a)
    o.add_experimental_option("mobileEmulation", {
        "deviceMetrics": {"width": size[0], "height": size[1], "pixelRatio": 2.0, "touch": True},
        "userAgent": "Mozilla/5.0 (Linux; Android 14; Phone) AppleWebKit/537.36 (KHTML, like Gecko) "
                     "Chrome/120.0 Mobile Safari/537.36"})
    o.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    return webdriver.Chrome(service=Service(driver), options=o)


ENGINE = "chromium"  # --engine webkit: WebKitGTK (the engine of the phones' Safari) under Xvfb


def webkit_phone(work, voice, mic_allowed=True, autoplay=True):
    """WebKitGTK's MiniBrowser through WebKitWebDriver, a fresh profile each time (an ephemeral
    session), mock capture devices for the microphone. The display comes from xvfb-run."""
    import glob
    from selenium.webdriver.webkitgtk.options import Options as WebKitOptions
    o = WebKitOptions()
    o.binary_location = sorted(glob.glob("/usr/lib/*/webkit2gtk-4.*/MiniBrowser"))[-1]
    o.add_argument("--automation")
    o.add_argument("--enable-mock-capture-devices=true")
    o.add_argument("--geometry=360x740")
    d = webdriver.WebKitGTK(executable_path=shutil.which("WebKitWebDriver") or "/usr/bin/WebKitWebDriver", options=o)
    d.set_window_size(360, 740)
    return d


def script_header(path, name, default):
    """A script's "# name: value" line (app: KZ|MULTI, mic-level: the level its take must read)."""
    for line in open(path):
        m = re.match(r"#\s*" + name + r":\s*(\w+)", line)
        if m:
            return m.group(1)
    return default


def script_headers(path, key):
    out = []
    if not os.path.exists(path):  # the page's own scripts (platform/web/scripts) have none
        return out
    for line in open(path, encoding="utf-8"):
        m = re.match(r"#\s*" + re.escape(key) + r":\s*(.*\S)", line)
        if m:
            out.append(m.group(1))
    return out


def accessibility_checks(d, path):
    """For a script with a11y-walk: real Tab presses until the screen readers' mirror focuses the
    named control, Enter on it, then every a11y-button name is a button of the accessibility
    tree and the live region speaks. Returns the failures as lines."""
    walk = script_headers(path, "a11y-walk")
    if not walk:
        return []
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    lines = []
    target = walk[0]
    reached = False
    for _ in range(40):
        ActionChains(d).send_keys(Keys.TAB).perform()
        time.sleep(0.25)
        name = d.execute_script("var e = document.activeElement; return e && e.dataset ? e.dataset.name : null")
        if name == target:
            reached = True
            break
    if not reached:
        return [f"a11y: Tab never reached {target}"]
    ActionChains(d).send_keys(Keys.ENTER).perform()
    time.sleep(2.5)
    tree = d.execute_cdp_cmd("Accessibility.getFullAXTree", {})
    buttons, statuses = set(), []
    for node in tree.get("nodes", []):
        role = (node.get("role") or {}).get("value")
        label = (node.get("name") or {}).get("value", "")
        if role == "button":
            buttons.add(label)
        elif role == "status":
            statuses.append(label)
    for want in script_headers(path, "a11y-button"):
        if want not in buttons:
            lines.append(f"a11y: no button named {want!r} in the accessibility tree")
    live = d.execute_script("var e = document.getElementById('a11y-live'); return e ? e.textContent : null")
    if live is None:
        lines.append("a11y: no live region for the message line")
    return lines


def dump_checks(d, path):
    """For a script with "dump-text: FILE CONTROL TEXT" lines: the control's text in the dump
    FILE the script wrote holds TEXT. Returns the failures as lines."""
    import json
    files = d.execute_script("return window.jrFiles || {}") or {}
    lines = []
    for spec in script_headers(path, "dump-text"):
        parts = spec.split(" ", 2)
        if len(parts) < 3:
            lines.append(f"dump-text: cannot read {spec!r}")
            continue
        file, control, want = parts
        if file not in files:
            lines.append(f"dump-text: the script wrote no {file}")
            continue
        texts = [c.get("text", "") for c in json.loads(files[file])["controls"] if c["name"] == control]
        if not texts or want not in texts[0]:
            lines.append(f"dump-text: {control} in {file} is {texts[0] if texts else None!r}, "
                         f"not holding {want!r}")
    return lines


TAP_POINT_JS = """
var c = arguments[0], r = document.getElementById('stage').getBoundingClientRect();
var s = Math.min(r.width / 320, r.height / 480);
var ox = r.left + (r.width - 320 * s) / 2, oy = r.top + (r.height - 480 * s) / 2;
return [ox + (c.x + c.width * c.scale_x / 2) * s, oy + (c.y + c.height * c.scale_y / 2) * s];
"""

SOUND_JS = """
var a = Module.jrAudio;
return a && a.ctx ? {state: a.ctx.state, heard: a.heard || 0, level: a.level || 0} : {state: 'none', heard: 0, level: 0};
"""


def real_tap_checks(d, path):
    """For a script with "real-tap: FILE CONTROL": after the script, one real finger tap (touch
    start and end through the browser's input) on CONTROL's place in the dump FILE; the sound
    context must not run before it and must run, with sound flowing, after it."""
    import json
    spec = script_headers(path, "real-tap")
    if not spec:
        return []
    file, control = spec[0].split()
    files = d.execute_script("return window.jrFiles || {}") or {}
    if file not in files:
        return [f"real-tap: the script wrote no {file}"]
    box = [c for c in json.loads(files[file])["controls"] if c["name"] == control]
    if not box:
        return [f"real-tap: no control {control} in {file}"]
    # A still screen asks for no frames: the page's frame loop rests until the tap wakes it.
    for _ in range(30):
        if d.execute_script("return !!window.jrLoopResting"):
            break
        time.sleep(0.1)
    else:
        return ["real-tap: the frame loop never rested on the still screen"]
    before = d.execute_script(SOUND_JS)
    if before["state"] == "running":
        return ["real-tap: the sound ran before any tap (autoplay was allowed: nothing is shown)"]
    x, y = d.execute_script(TAP_POINT_JS, box[0])
    if ENGINE == "chromium":
        d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
    else:  # WebDriver's own input: a touch pointer down and up at the point
        from selenium.webdriver.common.actions.action_builder import ActionBuilder
        from selenium.webdriver.common.actions.pointer_input import PointerInput
        from selenium.webdriver.common.actions import interaction
        actions = ActionBuilder(d, mouse=PointerInput(interaction.POINTER_TOUCH, "finger"))
        actions.pointer_action.move_to_location(int(x), int(y)).pointer_down().pointer_up()
        actions.perform()
    first, now = None, None
    for _ in range(80):
        time.sleep(0.1)
        now = d.execute_script(SOUND_JS)
        if now["state"] == "running" and first is None:
            first = now
        if first and now["heard"] > first["heard"] + 22050 and now["level"] > 0.001:
            return []
    return [f"real-tap: after the first tap on {control} the sound did not flow (before {before}, after {now})"]


def run_page(d, base, name, app, out, timeout_s, mic_level=None, typed=None, notice=None):
    """One run of the app on the page (a new page load on the browser's profile)."""
    d.get(f"{base}/app/?script={name}&app={app}&nosw=1")
    deadline = time.time() + timeout_s
    result = None
    while typed and time.time() < deadline:
        # The keyboard types once the page has focused its hidden field for an input.
        if d.execute_script("return !!Module.jrWantKeys && document.activeElement.id == 'keys'"):
            d.execute_cdp_cmd("Input.insertText", {"text": typed})
            break
        time.sleep(0.1)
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
    log = [e["message"] for e in d.get_log("browser")] if ENGINE == "chromium" else []
    with open(os.path.join(folder, "console.txt"), "w") as f:
        f.write("\n".join(log) + "\n")
    lines = list(result.get("log", []))
    failures = int(result.get("failures", 0))
    if notice is not None:
        shown = d.execute_script("var n = document.getElementById('notice'); return n ? n.textContent : ''")
        if notice not in (shown or ""):
            lines.append(f"the page's notice does not speak of {notice!r}: {shown!r}")
            failures += 1
    if mic_level is not None:
        # Echo cancellation, noise suppression and automatic gain are off: the raw level.
        levels = d.execute_script("return window.jrMicLevels || []") or []
        top = max(levels) if levels else None
        if top != float(mic_level):
            lines.append(f"the microphone's level read {top}, not {mic_level} (levels {levels[-5:]})")
            failures += 1
    path = os.path.join(HERE, name + ".script")
    if not result.get("done"):
        lines.append(f"script did not end within {timeout_s} s")
        failures += 1
    else:
        a11y = accessibility_checks(d, path)
        lines += a11y
        failures += len(a11y)
        if a11y == [] and script_headers(path, "a11y-walk"):
            d.save_screenshot(os.path.join(folder, "after-keys.png"))
        dumps = dump_checks(d, path)
        lines += dumps
        failures += len(dumps)
        taps = real_tap_checks(d, path)
        lines += taps
        failures += len(taps)
        import final_screens  # the web renderer's texts fit their boxes too
        fits = final_screens.fit_faults(d.execute_script("return window.jrFiles || {}") or {})
        lines += fits
        failures += len(fits)
    return failures, lines, len(shots)


def run_one(base, name, app, out, work, voice, timeout_s, mic_level=None, typed=None, mic_allowed=True,
            notice=None, autoplay=True):
    """A script, then each script its "then: NAME" lines name, in the same browser profile (the
    app started again on what the browser kept); "then-block: PATTERN" cuts those addresses off
    for the later runs, as if that server were gone."""
    d = phone(work, voice, mic_allowed, autoplay)
    try:
        d.set_page_load_timeout(30)
        failures, lines, shots = run_page(d, base, name, app, out, timeout_s, mic_level, typed, notice)
        blocked = script_headers(os.path.join(HERE, name + ".script"), "then-block")
        for later in script_headers(os.path.join(HERE, name + ".script"), "then"):
            if failures:
                break
            if blocked:
                d.execute_cdp_cmd("Network.enable", {})
                d.execute_cdp_cmd("Network.setBlockedURLs", {"urls": blocked})
            f, l, n = run_page(d, base, later, app, out, timeout_s)
            failures += f
            lines += [f"{later}: {x}" for x in l]
            shots += n
        return failures, lines, shots
    finally:
        d.quit()


# The app's own offline texts in the KZ edition (Romanian).
OFFLINE_TEXTS = {"offline": "Eşti offline.", "needs network": "are nevoie de net"}


def wait_for_message(d, text, tries=50):
    """The app's message line as the screen readers' mirror announces it, once it holds text."""
    said = ""
    for _ in range(tries):
        said = d.execute_script("var l = document.getElementById('a11y-live'); return l ? l.textContent : ''") or ""
        if text in said:
            break
        time.sleep(0.1)
    return said


# The kept joke list's store entry: its list goes into the page's durable storage under the
# entry's key, the value's key and a stamp, and the entry keeps the stamp in its place.
KEPT_LIST_BESIDE = """
var done = arguments[arguments.length - 1];
var keys = Object.keys(localStorage).filter(function (k) { return /_kept_list$/.test(k); });
if (keys.length != 1) return done(keys.length + " kept-list entries");
var entry = JSON.parse(localStorage.getItem(keys[0])), v = entry.offline_list;
if (!v || v[0] != "t") return done("no list in its entry: " + JSON.stringify(v));
var req = indexedDB.open("jokeradio");
req.onerror = function () { done("no durable storage"); };
req.onsuccess = function () {
  var tx = req.result.transaction("stores", "readwrite");
  tx.objectStore("stores").put(v[1], keys[0] + "\\noffline_list\\n1.1");
  tx.oncomplete = function () {
    entry.offline_list = ["d", "1.1"];
    localStorage.setItem(keys[0], JSON.stringify(entry));
    done(true);
  };
  tx.onerror = function () { done("the record cannot be written"); };
};
"""


def run_offline(base, out, work, voice):
    """The start's files come compressed, the wasm as its brotli twin. The app shell from the
    service worker: loaded once online, the page opens again with the network gone, draws the app and says it is offline once, in the edition's language; "all
    jokes" opens the kept list and play on a joke never heard here says it needs the network."""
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
        # The background loops are no part of the start: fetched once the first frame is up.
        late = d.execute_script(
            "var f = window.jrFirstFrameMs || 0; return performance.getEntriesByType('resource')"
            ".filter(function (e) { return /loops\\/backgr[1-4]\\.mp3$/.test(e.name); })"
            ".map(function (e) { return [e.name.replace(/.*\\//, ''), e.startTime >= f, e.responseEnd > 0]; })")
        if sorted(x[0] for x in late) != [f"backgr{n}.mp3" for n in range(1, 5)] or not all(x[1] and x[2] for x in late):
            lines.append(f"the loops were not fetched after the first frame: {late!r}")
        # The start's files came packed (the build's twins; Chromium accepts br on this origin too).
        packed = d.execute_script(
            "return performance.getEntriesByType('resource')"
            ".filter(function (e) { return /(jokeradio\\.(wasm|js)|\\.ttf|\\.otf)$/.test(e.name); })"
            ".map(function (e) { return [e.name.replace(/.*\\//, ''), e.encodedBodySize, e.decodedBodySize]; })")
        if len(packed) < 5 or not all(0 < enc < dec for _, enc, dec in packed):
            lines.append(f"the start's files did not come compressed: {packed!r}")
        coding = d.execute_async_script(
            "var done = arguments[arguments.length - 1]; fetch('jokeradio.wasm', {cache: 'no-store'})"
            ".then(function (r) { done(r.headers.get('content-encoding')); }, function (e) { done('' + e); })")
        if coding != "br":
            lines.append(f"the wasm came as {coding!r}, not as its brotli twin")
        # A big station's list is too long for localStorage and is kept beside its store's entry,
        # in IndexedDB: this one is moved there as the app keeps a long one, and opens from there.
        moved = d.execute_async_script(KEPT_LIST_BESIDE)
        if moved is not True:
            lines.append(f"the kept list could not be moved beside its entry: {moved!r}")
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
        folder = os.path.join(out, "offline")
        os.makedirs(folder, exist_ok=True)
        # One message, the app's, in the edition's language (KZ: Romanian); the page's own notice
        # (for an app that could not load at all) stays hidden.
        said = wait_for_message(d, OFFLINE_TEXTS["offline"])
        notice = d.execute_script(
            "var n = document.getElementById('notice'); return n && n.style.display != 'none' ? n.textContent : ''")
        d.save_screenshot(os.path.join(folder, "page.png"))
        if OFFLINE_TEXTS["offline"] not in said:
            lines.append(f"offline, the app does not say so in its language (message line: {said!r})")
        if notice:
            lines.append(f"offline, a second message shows beside the app's: {notice!r}")
        # "All jokes" opens the kept list: the joke view with its play button.
        d.execute_script("document.querySelector('#a11y-controls button[data-name=button_listen_one]').click()")
        opened = False
        for _ in range(50):
            if d.execute_script("return !!document.querySelector('#a11y-controls button[data-name=button_play]')"):
                opened = True
                break
            time.sleep(0.1)
        if not opened:
            lines.append("offline, \"all jokes\" did not open the kept list")
        # Nothing was heard here: play says the joke needs the network, not a load error.
        d.execute_script("var b = document.querySelector('#a11y-controls button[data-name=button_play]');"
                         "if (b) b.click();")
        time.sleep(1.5)
        said = wait_for_message(d, OFFLINE_TEXTS["needs network"])
        d.save_screenshot(os.path.join(folder, "play-unheard.png"))
        if OFFLINE_TEXTS["needs network"] not in said:
            lines.append(f"offline, play on an unheard joke does not say it needs the network (message line: {said!r})")
    finally:
        d.quit()
    return len(lines), lines


STAGE_FIT_JS = """
var el = document.getElementById('stage'), r = el.getBoundingClientRect();
var dpr = window.devicePixelRatio || 1, se = document.scrollingElement;
return {scale: Math.min(r.width / 320, r.height / 480), pixels: el.width, css: r.width * dpr,
        scrollable: se.scrollHeight - window.innerHeight, scrolled: window.scrollY, top: r.top,
        resting: !!window.jrLoopResting, frame: !!window.jrFirstFrameMs};
"""


def run_landscape(base, out, work, voice):
    """The phone on its side (740 x 360): the stage draws its text at least as large as upright
    (CSS px per stage unit), sharp (canvas pixels = CSS px x pixel ratio), the page scrolls over
    the stage, and a real finger tap after the scroll lands on the control under it (the
    footer, below the first screenful: its tap opens the record panel). The finger scrolls in the
    margin beside the stage: on the stage itself a drag stays the app's gesture."""
    import json
    lines = []
    d = phone(work, voice)
    try:
        d.set_page_load_timeout(30)
        d.get(f"{base}/app/?app=KZ&nosw=1")
        upright = None
        for _ in range(150):
            upright = d.execute_script(STAGE_FIT_JS)
            if upright["frame"]:
                break
            time.sleep(0.1)
    finally:
        d.quit()
    d = phone(work, voice, size=(740, 360))
    try:
        d.set_page_load_timeout(30)
        d.get(f"{base}/app/?script=landscape&app=KZ&nosw=1")
        if d.execute_script("return window.innerWidth") != 740:
            return 1, ["the phone did not turn on its side"]
        files = {}
        for _ in range(200):
            files = d.execute_script("return window.jrFiles || {}") or {}
            if "landscape.json" in files:
                break
            time.sleep(0.1)
        if "landscape.json" not in files:
            return 1, ["the landscape script wrote no dump"]
        side = d.execute_script(STAGE_FIT_JS)
        if side["scale"] < upright["scale"] - 1e-6:
            lines.append(f"on its side the stage is drawn at {side['scale']:.3f} CSS px per unit, "
                         f"upright at {upright['scale']:.3f}: the texts shrink")
        if abs(side["pixels"] - side["css"]) > 1:
            lines.append(f"the canvas has {side['pixels']} pixels for {side['css']:.0f} device pixels: blurred")
        if side["scrollable"] <= 0:
            lines.append("on its side the page does not scroll over the taller stage")
        footer = [c for c in json.loads(files["landscape.json"])["controls"] if c["name"] == "footer_off"]
        x, y = d.execute_script(TAP_POINT_JS, footer[0])
        if y <= 360:
            lines.append(f"the footer lies at y {y:.0f}, within the first screenful: nothing to scroll to")
        # A finger drags the page up in the margin beside the stage.
        d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": 60, "y": 300}]})
        for k in range(1, 11):
            d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchMove", "touchPoints": [{"x": 60, "y": 300 - 30 * k}]})
        d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        time.sleep(0.3)
        x, y = d.execute_script(TAP_POINT_JS, footer[0])
        scrolled = d.execute_script(STAGE_FIT_JS)["scrolled"]
        if not 0 < y < 360 or scrolled <= 0:
            lines.append(f"a finger's drag beside the stage scrolled {scrolled} px: the footer lies at y {y:.0f}, "
                         "not on the screen")
        d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        result = {}
        for _ in range(200):
            result = d.execute_script("return window.jrScript") or {}
            if result.get("done"):
                break
            time.sleep(0.1)
        shots = d.execute_script("return window.jrShots || []") or []
        folder = os.path.join(out, "landscape")
        os.makedirs(folder, exist_ok=True)
        for s in shots:
            with open(os.path.join(folder, os.path.basename(s["name"])), "wb") as f:
                f.write(base64.b64decode(s["png"].split(",", 1)[1]))
        d.save_screenshot(os.path.join(folder, "page.png"))
        if not result.get("done") or int(result.get("failures", 0)):
            lines.append("the tap on the scrolled footer did not open the record panel: "
                         + "; ".join(result.get("log", [])[-3:]))
    finally:
        d.quit()
    return len(lines), lines


def run_mirror(base, out, work, voice, loads=2):
    """The screen readers' mirror after a fresh load with no script: once the screen is still (the
    frame loop resting), Chromium's accessibility tree lists the home screen's buttons by the
    names the mirror gives them, and the mirror holds every control of the keyboard ring."""
    lines = []
    for n in range(loads):
        d = phone(work, voice)
        try:
            d.get(f"{base}/app/?app=KZ&nosw=1")
            still = False
            for _ in range(150):
                if d.execute_script("return !!window.jrFirstFrameMs && !!window.jrLoopResting && "
                                    "!!document.querySelector('#a11y-controls button[data-name=button_listen_one]')"):
                    still = True
                    break
                time.sleep(0.1)
            if not still:
                lines.append(f"load {n + 1}: the still home screen's mirror has no button for button_listen_one")
                continue
            labels = d.execute_script("return Array.from(document.querySelectorAll('#a11y-controls button'))"
                                      ".map(function (b) { return b.getAttribute('aria-label'); })")
            tree = d.execute_cdp_cmd("Accessibility.getFullAXTree", {})
            buttons = {(node.get("name") or {}).get("value", "") for node in tree.get("nodes", [])
                       if (node.get("role") or {}).get("value") == "button"}
            missing = [x for x in labels if x not in buttons]
            if len(labels) < 3 or missing:
                lines.append(f"load {n + 1}: mirror buttons {labels}, missing in the accessibility tree: {missing}")
        finally:
            d.quit()
    return len(lines), lines


COMPARE_JS = """
var done = arguments[arguments.length - 1];
function load(src) {
  return new Promise(function (ok, bad) { var i = new Image(); i.onload = function () { ok(i); };
    i.onerror = bad; i.src = src; });
}
Promise.all([load(arguments[0]), load(arguments[1])]).then(function (imgs) {
  var px = imgs.map(function (img) {
    var c = document.createElement("canvas"); c.width = 320; c.height = 480;
    var g = c.getContext("2d"); g.drawImage(img, 0, 0, 320, 480);
    return g.getImageData(0, 0, 320, 480).data;
  });
  var sum = 0, far = 0;
  for (var k = 0; k < px[0].length; k += 4) {
    var d = (Math.abs(px[0][k] - px[1][k]) + Math.abs(px[0][k + 1] - px[1][k + 1]) +
             Math.abs(px[0][k + 2] - px[1][k + 2])) / 3;
    sum += d;
    if (d > 64) far++;
  }
  done([sum / (320 * 480), far / (320 * 480)]);
}).catch(function (e) { done([-1, String(e)]); });
"""


def run_twins(base, port, out, work, voice, desktop_bin):
    """The same screen on the desktop and on the web: the KZ app's first joke, drawn by each
    renderer from the same server, scaled to the stage's 320 x 480 and compared pixel by pixel."""
    import json
    root = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
    script = os.path.join(root, "platform", "web", "scripts", "home.script")
    cfg = json.load(open(os.path.join(root, "assets", "config.json")))
    text = json.dumps(cfg).replace("127.0.0.1:8080", f"127.0.0.1:{port}")
    cfg = json.loads(text)
    cfg["build"]["app"] = "KZ"
    cfg["ca_file"] = ""
    desk = tempfile.mkdtemp(prefix="desktop-", dir=work)
    with open(os.path.join(desk, "config.json"), "w") as f:
        json.dump(cfg, f)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    r = subprocess.run([os.path.abspath(desktop_bin), "--headless", "--config", os.path.join(desk, "config.json"),
                        "--assets", os.path.join(root, "assets"), "--data", os.path.join(desk, "data"),
                        "--script", script], cwd=desk, env=env, capture_output=True, text=True, timeout=120)
    lines = []
    if r.returncode != 0:
        lines.append("the desktop run failed: " + (r.stdout + r.stderr)[-400:])
        return 1, lines, None
    failures, web_lines, _ = run_one(base, "home", "KZ", out, work, voice, 60)
    lines += web_lines
    web_png = os.path.join(out, "home", "joke.png")
    desk_png = os.path.join(desk, "joke.png")
    if failures or not os.path.exists(web_png) or not os.path.exists(desk_png):
        lines.append("no screenshot of one of the twins")
        return 1, lines, None
    folder = os.path.join(out, "twins")
    os.makedirs(folder, exist_ok=True)
    shutil.copy(desk_png, os.path.join(folder, "desktop-joke.png"))
    shutil.copy(web_png, os.path.join(folder, "web-joke.png"))
    d = phone(work, voice)
    try:
        d.get("about:blank")
        d.set_script_timeout(30)
        as_url = lambda p: "data:image/png;base64," + base64.b64encode(open(p, "rb").read()).decode()
        mean, far = d.execute_async_script(COMPARE_JS, as_url(desk_png), as_url(web_png))
    finally:
        d.quit()
    # The renderers differ in antialiasing and glyph hinting only: a wrong position, size, font or
    # wrap of any control moves far more pixels than these bounds.
    if mean < 0:
        lines.append(f"the screenshots cannot be compared: {far}")
        return 1, lines, None
    if mean > 8 or far > 0.04:  # measured: 3.6 to 4.2, 1.4 to 1.9 % (the listen count moves on)
        lines.append(f"the web and desktop screens differ: mean {mean:.2f} of 255, {far * 100:.2f} % far apart")
        return 1, lines, (mean, far)
    return 0, lines, (mean, far)


def run_final_screens(names, port, out, work, voice, desktop_bin):
    """Each script's last screen beside the desktop's drawing of it (final_screens.py)."""
    import final_screens
    d = phone(work, voice)
    try:
        d.get("about:blank")
        d.set_script_timeout(30)
        as_url = lambda p: "data:image/png;base64," + base64.b64encode(open(p, "rb").read()).decode()
        return final_screens.compare_final_screens(
            names, port, out, work, voice, desktop_bin,
            lambda a, b: d.execute_async_script(COMPARE_JS, as_url(a), as_url(b)))
    finally:
        d.quit()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--server", required=True)
    p.add_argument("--www", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--timeout", type=float, default=120)
    p.add_argument("--desktop", help="the desktop jokeradio, to compare the same screen on both")
    p.add_argument("--engine", choices=["chromium", "webkit"], default="chromium")
    p.add_argument("names", nargs="*")
    a = p.parse_args()
    global ENGINE
    ENGINE = a.engine
    # A script that another names in "then:" runs only after it, on the same profile.
    scripts = sorted(f[:-7] for f in os.listdir(HERE) if f.endswith(".script"))
    later = {t for n in scripts for t in script_headers(os.path.join(HERE, n + ".script"), "then")}
    own = ("offline", "twins", "mirror", "landscape")  # runs of their own below
    names = [n for n in a.names if n not in own] if a.names else [
        n for n in scripts if n not in later and n not in own]
    os.makedirs(a.out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="jr-web-e2e-")
    voice = os.path.join(work, "voice.wav")
    write_voice(voice)
    server, port = start_server(a.server, os.path.abspath(a.www), work)
    passed = failed = 0
    try:
        for name in names:
            path = os.path.join(HERE, name + ".script")
            app = script_header(path, "app", "KZ")
            level = script_header(path, "mic-level", None)
            typed = script_header(path, "typed", None)
            mic_allowed = script_header(path, "mic", "allowed") != "refused"
            notice = script_header(path, "notice", None)
            autoplay = script_header(path, "autoplay", "allowed") != "refused"
            t0 = time.time()
            args = (f"http://127.0.0.1:{port}", name, app, a.out, work, voice, a.timeout, level, typed,
                    mic_allowed, notice, autoplay)
            try:
                failures, lines, shots = run_one(*args)
            except WebDriverException as e:
                # WebKitGTK's page process now and then dies under load (the browser, not a step
                # of the script): the script runs once more on a fresh profile, and says so. A
                # failed step is never run again, and a second loss of the browser fails.
                if ENGINE != "webkit":
                    raise
                print(f"  {name}: the browser was lost ({str(e).strip()[:160]}); once more on a fresh profile")
                failures, lines, shots = run_one(*args)
            for line in lines:
                print(f"  {name}: {line}")
            status = "ok" if failures == 0 else f"{failures} failed step(s)"
            print(f"web e2e {name} ({app}): {status}, {shots} screenshot(s), {time.time() - t0:.1f} s")
            if failures == 0:
                passed += 1
            else:
                failed += 1
        if a.desktop and names:
            t0 = time.time()
            results = run_final_screens(names, port, a.out, work, voice, a.desktop)
            for name, bad, line in results:
                print(f"  final screen {name}: {line}")
            bad = sum(1 for r in results if r[1])
            print(f"web e2e final screens (desktop and web, each script's last): {len(results) - bad} alike, "
                  f"{bad} not, {time.time() - t0:.1f} s")
            passed, failed = (passed + 1, failed) if not bad else (passed, failed + 1)
        if a.desktop and (not a.names or "twins" in a.names):
            t0 = time.time()
            failures, lines, figures = run_twins(f"http://127.0.0.1:{port}", port, a.out, work, voice, a.desktop)
            for line in lines:
                print(f"  twins: {line}")
            detail = f"mean difference {figures[0]:.2f}/255, {figures[1] * 100:.2f} % of pixels far apart" if figures else ""
            print(f"web e2e twins (desktop and web, same screen): {'ok' if not failures else 'failed'}, {detail}, "
                  f"{time.time() - t0:.1f} s")
            passed, failed = (passed + 1, failed) if not failures else (passed, failed + 1)
        if not a.names or "mirror" in a.names:
            t0 = time.time()
            failures, lines = run_mirror(f"http://127.0.0.1:{port}", a.out, work, voice)
            for line in lines:
                print(f"  mirror: {line}")
            print(f"web e2e mirror (accessibility tree after load): {'ok' if not failures else 'failed'}, "
                  f"{time.time() - t0:.1f} s")
            passed, failed = (passed + 1, failed) if not failures else (passed, failed + 1)
        if ENGINE == "chromium" and (not a.names or "landscape" in a.names):
            t0 = time.time()
            failures, lines = run_landscape(f"http://127.0.0.1:{port}", a.out, work, voice)
            for line in lines:
                print(f"  landscape: {line}")
            print(f"web e2e landscape (a phone on its side): {'ok' if not failures else 'failed'}, "
                  f"{time.time() - t0:.1f} s")
            passed, failed = (passed + 1, failed) if not failures else (passed, failed + 1)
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
