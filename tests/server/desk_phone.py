#!/usr/bin/python3
"""The desk as a new volunteer meets it, in headless Chromium as a phone: a held upload waits,
the moderator signs in over HTTPS, hears it in the page, approves it, and the app's next access
reply lists it. Screenshots go to --out. Run with Debian's /usr/bin/python3 (python3-selenium)."""
import argparse
import io
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request
import wave
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions as EC
from selenium.webdriver.support.ui import WebDriverWait

PASSWORD = "a volunteer's long password"
TITLE = "The duck who moderated"


def wait_file(path, proc, what):
    for _ in range(400):
        if os.path.exists(path) and open(path).read().strip():
            return int(open(path).read().strip())
        if proc.poll() is not None:
            break
        time.sleep(0.05)
    raise RuntimeError(what + " did not start")


def post(url, fields, body=None, query=""):
    data = body if body is not None else urllib.parse.urlencode(fields).encode()
    req = urllib.request.Request(url + query, data=data)
    if body is not None:
        req.add_header("Content-Type", "application/octet-stream")
    return urllib.request.urlopen(req, timeout=20).read().decode()


def access(base, installation="NaN"):
    form = {"params": "access|ORG|en_US", "fb_response": "0|0|0|0|0|0|0|0", "main_session_id": installation,
            "platform": "ANDROID", "version": "A_34", "country": "EN"}
    return post(base + "/en/req.php", form).split("|")


def take(seconds=3, rate=44100):
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(2 * math.pi * 330 * i / rate)))
                               for i in range(seconds * rate)))
    return zlib.compress(out.getvalue())


def phone(work):
    o = Options()
    o.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--user-data-dir=" + tempfile.mkdtemp(dir=work),
            "--autoplay-policy=no-user-gesture-required", "--ignore-certificate-errors", "--window-size=360,740"]
    if os.geteuid() == 0:
        args.append("--no-sandbox")
    for a in args:
        o.add_argument(a)
    o.add_experimental_option("mobileEmulation", {
        "deviceMetrics": {"width": 360, "height": 740, "pixelRatio": 2.0, "touch": True},
        "userAgent": "Mozilla/5.0 (Linux; Android 14; Phone) AppleWebKit/537.36 (KHTML, like Gecko) "
                     "Chrome/120.0 Mobile Safari/537.36"})
    return webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"), options=o)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--server", required=True)
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--out", required=True)
    a = p.parse_args()
    os.makedirs(a.out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="jr-desk-phone-")
    db, media = os.path.join(work, "jokes.sqlite"), os.path.join(work, "media")
    server = browser = None
    try:
        subprocess.run([a.server, "seed", "--db", db, "--media", media, "--per-edition", "1", "--editions", "EN",
                        "--tone"], check=True, capture_output=True)
        with open(os.path.join(work, "pw"), "w") as f:
            f.write(PASSWORD + "\n")
        subprocess.run([a.server, "moderators", "--db", db, "add", "Vera", "--password-file",
                        os.path.join(work, "pw")], check=True, capture_output=True)
        log = open(os.path.join(work, "server.log"), "w")
        server = subprocess.Popen([a.server, "serve", "--port", "0", "--tls-port", "0", "--cert", a.cert, "--key", a.key,
                                   "--db", db, "--media", media, "--port-file", os.path.join(work, "p"),
                                   "--tls-port-file", os.path.join(work, "tp"), "--quiet"], stdout=log, stderr=log)
        port = wait_file(os.path.join(work, "p"), server, "the joke server")
        tls_port = wait_file(os.path.join(work, "tp"), server, "the joke server's HTTPS")
        base = "http://127.0.0.1:%d" % port

        # An anonymous upload, held for moderation.
        f = access(base)
        session = f[1]
        command = "trimite|%s|%s|[object backgr_2]|1|3|en_US|EN|37|ANDROID|%s|Anonym" % (session, TITLE, session)
        reply = post(base + "/en/req.php", None, take(), "?params=" + urllib.parse.quote(command, safe=""))
        assert reply.startswith("trimite_approval"), reply
        assert TITLE not in "|".join(access(base, session)), "listed before approval"

        browser = phone(work)
        desk = "https://127.0.0.1:%d/desk/" % tls_port
        browser.get(desk)
        browser.find_element(By.ID, "name").send_keys("Vera")
        browser.find_element(By.ID, "password").send_keys(PASSWORD)
        browser.save_screenshot(os.path.join(a.out, "desk-sign-in.png"))
        browser.find_element(By.CSS_SELECTOR, "form[action='/desk/sign-in'] button").click()
        card = WebDriverWait(browser, 10).until(
            EC.presence_of_element_located((By.XPATH, "//article[h3[contains(., '%s')]]" % TITLE)))
        browser.save_screenshot(os.path.join(a.out, "desk-queue.png"))
        width = browser.execute_script("return document.documentElement.scrollWidth")
        assert width <= 360, "the page is wider than the phone: %d" % width
        # Hear it: the page's own player plays the held audio (served to the moderator only).
        audio = card.find_element(By.TAG_NAME, "audio")
        browser.execute_script("arguments[0].play()", audio)
        for _ in range(100):
            if browser.execute_script("return arguments[0].currentTime", audio) > 0.2:
                break
            time.sleep(0.05)
        else:
            raise AssertionError("the held upload did not play: error %s" %
                                 browser.execute_script("return arguments[0].error && arguments[0].error.code", audio))
        card.find_element(By.CSS_SELECTOR, "button.approve").click()
        WebDriverWait(browser, 10).until(EC.staleness_of(card))
        WebDriverWait(browser, 10).until(EC.presence_of_element_located((By.XPATH, "//h2[starts-with(., 'Held uploads (0)')]")))
        browser.save_screenshot(os.path.join(a.out, "desk-approved.png"))
        browser.execute_script("document.querySelector('svg').scrollIntoView()")
        browser.save_screenshot(os.path.join(a.out, "desk-charts.png"))

        listed = access(base)
        assert TITLE in listed, "the approved joke is not in the next access reply"
        print("desk_phone: signed in, heard the held upload, approved it; the next access lists it")
        return 0
    finally:
        if browser:
            browser.quit()
        if server:
            server.terminate()
            server.wait(10)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
