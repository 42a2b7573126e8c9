#!/usr/bin/python3
# The web app on a layout it cannot start on: the built page is served from a copy whose packed
# layout is broken in place (same length, so the package still loads), once so that it is no
# JSON and once without the info line the controller needs. Headless Chromium must show
# "The app cannot start: WHY" in the page's alert and run no frame; the page as built starts.
#
#   start_error.py --www build/web/www
#
# Run with Debian's /usr/bin/python3 (python3-selenium); exits 1 when a case fails.
import argparse
import functools
import http.server
import os
import shutil
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))


def not_json(layout):
    return b"#" + layout[1:]


def without_info(layout):
    # Every "info" name becomes "infx": the layout still parses, but the app's info line is gone.
    assert b'"info"' in layout
    return layout.replace(b'"info"', b'"infx"')


# (case, how the packed layout is changed, what the page's alert must say; None: it starts)
CASES = [
    ("as built", None, None),
    ("not JSON", not_json, "The app cannot start: cannot load the layout /assets/layout.json"),
    ("no info line", without_info, "The app cannot start: the app cannot start on this layout"),
]


def served_copy(www, work, change):
    """A copy of the built page whose package holds the changed layout at the same place."""
    site = os.path.join(work, "site")
    shutil.copytree(www, site)
    if change is None:
        return site
    layout = open(os.path.join(ROOT, "assets", "layout.json"), "rb").read()
    broken = change(layout)
    assert len(broken) == len(layout), "a changed layout must keep its length"
    package = os.path.join(site, "jokeradio.data")
    data = open(package, "rb").read()
    assert data.count(layout) == 1, "the package does not hold the layout once, as it is"
    open(package, "wb").write(data.replace(layout, broken))
    return site


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(site):
    handler = functools.partial(QuietHandler, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def browser(work):
    o = Options()
    o.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for a in ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync", "--window-size=360,740",
              "--user-data-dir=" + tempfile.mkdtemp(prefix="profile-", dir=work)]:
        o.add_argument(a)
    if os.geteuid() == 0:
        o.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    return webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"),
                            options=o)


def run_case(www, name, change, expected):
    work = tempfile.mkdtemp(prefix="jr-start-error-")
    server = serve(served_copy(www, work, change))
    d = browser(work)
    try:
        d.get("http://127.0.0.1:%d/" % server.server_address[1])
        started = "return window.jrFirstFrameMs !== undefined"
        failed = "return window.jrStartError !== undefined"
        deadline = time.time() + 60
        while time.time() < deadline and not d.execute_script(started) and not d.execute_script(failed):
            time.sleep(0.1)
        if expected is None:
            if d.execute_script(failed):
                return "the page reports %r" % d.execute_script("return window.jrStartError")
            return None if d.execute_script(started) else "no frame ran within 60 s"
        if not d.execute_script(failed):
            return "no start error within 60 s" + (" (frames ran)" if d.execute_script(started) else "")
        alert = d.execute_script(
            "var e = document.getElementById('jr-start-error');"
            "return e ? [e.textContent, e.getAttribute('role')] : null")
        if not alert or alert[1] != "alert" or not alert[0].startswith(expected):
            return "the page shows %r, not %r in an alert" % (alert, expected)
        time.sleep(1)  # the app stopped: no frame runs after the error
        if d.execute_script(started):
            return "frames run after the start error"
        return None
    finally:
        d.quit()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--www", required=True)
    args = ap.parse_args()
    failures = 0
    for name, change, expected in CASES:
        why = run_case(os.path.abspath(args.www), name, change, expected)
        print("start error %-13s %s" % (name + ":", "ok" if why is None else "FAILED: " + why))
        failures += why is not None
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
