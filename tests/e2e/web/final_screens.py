# Each web script's last screen beside the desktop's drawing of the same script: the desktop
# jokeradio plays the script against the same server, and the last screenshot of both is compared.
import json
import os
import re
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))

# Headers of what only a browser gives (a refused or measured microphone, typed text, a page
# notice, a second page load on the same profile): those scripts have no desktop twin.
WEB_ONLY = ("mic", "mic-level", "typed", "notice", "then", "then-block", "a11y-walk")

# The renderers differ in antialiasing and glyph hinting, and a clock read at another moment moves
# a count or a progress bar; a wrong position, size, font, wrap or a missing control moves far more.
MEAN_LIMIT, FAR_LIMIT = 10, 0.06
# Steps the desktop plays otherwise for now: its "type" into a field that a tap has not focused
# leaves the field empty (the web types through the page's keyboard).
DESKTOP_DIFFERS = re.compile(r"^(type|key) ", re.M)


def headers(path):
    out = {}
    for line in open(path, encoding="utf-8"):
        m = re.match(r"#\s*([a-z0-9-]+):\s*(.*)$", line.strip())
        if m:
            out.setdefault(m.group(1), m.group(2).strip())
    return out


def last_screenshot(path):
    shots = [line.split()[1] for line in open(path, encoding="utf-8")
             if line.strip().startswith("screenshot ") and len(line.split()) > 1]
    return shots[-1] if shots else None


def desktop_run(desktop_bin, port, path, app, work, voice):
    """The script on the desktop, headless; its folder, or an error. A script that records hears
    the voice the browser's fake microphone plays, fed as the desktop's microphone."""
    cfg = json.load(open(os.path.join(ROOT, "assets", "config.json")))
    cfg = json.loads(json.dumps(cfg).replace("127.0.0.1:8080", f"127.0.0.1:{port}"))
    cfg["build"]["app"] = app
    cfg["ca_file"] = ""
    desk = tempfile.mkdtemp(prefix="final-", dir=work)
    with open(os.path.join(desk, "config.json"), "w") as f:
        json.dump(cfg, f)
    steps = open(path, encoding="utf-8").read()
    if re.search(r"^tap button_record\b", steps, re.M) and not re.search(r"^mic ", steps, re.M):
        steps = f"mic {voice}\n" + steps
    path = os.path.join(desk, os.path.basename(path))
    with open(path, "w", encoding="utf-8") as f:
        f.write(steps)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    r = subprocess.run([os.path.abspath(desktop_bin), "--headless", "--config", os.path.join(desk, "config.json"),
                        "--assets", os.path.join(ROOT, "assets"), "--data", os.path.join(desk, "data"),
                        "--script", path], cwd=desk, env=env, capture_output=True, text=True, timeout=180)
    if r.returncode != 0:
        return None, "the desktop run failed: " + (r.stdout + r.stderr)[-300:]
    return desk, None


def compare_final_screens(names, port, out, work, voice, desktop_bin, compare):
    """For each script with a desktop twin: (name, failed, line). compare(a_png, b_png) gives the
    mean difference of 255 and the share of pixels far apart, both drawn at 320 x 480."""
    results = []
    for name in names:
        path = os.path.join(HERE, name + ".script")
        h = headers(path)
        shot = last_screenshot(path)
        if shot is None or any(k in h for k in WEB_ONLY):
            continue
        if DESKTOP_DIFFERS.search(open(path, encoding="utf-8").read()):
            results.append((name, False, "not compared: its typing is played otherwise on the desktop"))
            continue
        web_png = os.path.join(out, name, os.path.basename(shot))
        if not os.path.exists(web_png):
            results.append((name, True, f"the web run left no {os.path.basename(shot)}"))
            continue
        desk, error = desktop_run(desktop_bin, port, path, h.get("app", "KZ"), work, voice)
        if error:
            results.append((name, True, error))
            continue
        desk_png = os.path.join(desk, shot)
        if not os.path.exists(desk_png):
            results.append((name, True, f"the desktop run left no {shot}"))
            continue
        folder = os.path.join(out, "final-screens")
        os.makedirs(folder, exist_ok=True)
        shutil.copy(desk_png, os.path.join(folder, f"{name}-desktop.png"))
        shutil.copy(web_png, os.path.join(folder, f"{name}-web.png"))
        mean, far = compare(desk_png, web_png)
        if mean < 0:
            results.append((name, True, f"the screenshots cannot be compared: {far}"))
        elif mean > MEAN_LIMIT or far > FAR_LIMIT:
            results.append((name, True, f"{os.path.basename(shot)} differs from the desktop's: mean {mean:.2f} "
                                        f"of 255, {far * 100:.2f} % far apart"))
        else:
            results.append((name, False, f"{os.path.basename(shot)} as the desktop draws it: mean {mean:.2f}, "
                                         f"{far * 100:.2f} % far apart"))
    return results


def fit_faults(files):
    """The web renderer's texts against their boxes: in each dump a script wrote, every visible
    text on the stage has text_bounds inside its box and inside the stage (as on the desktop)."""
    slack = 0.75
    lines = []
    for file, text in sorted(files.items()):
        if not file.endswith(".json"):
            continue
        doc = json.loads(text)
        sw, sh = doc["stage"]["width"], doc["stage"]["height"]
        for c in doc["controls"]:
            if not c["visible"] or c["alpha"] <= 0 or not c["text"]:
                continue
            x, y = c["x"], c["y"]
            w, h = c["width"] * abs(c["scale_x"]), c["height"] * abs(c["scale_y"])
            if w > 0 and h > 0 and (x >= sw or y >= sh or x + w <= 0 or y + h <= 0):
                continue  # parked off the stage
            b = c.get("text_bounds")
            if b is None:
                lines.append(f"{file}: {c['name']} has no text_bounds")
                continue
            def outside(l, t, r, btm):
                return b[0] < l - slack or b[1] < t - slack or b[0] + b[2] > r + slack or b[1] + b[3] > btm + slack
            if w > 0 and h > 0 and outside(x, y, x + w, y + h):
                lines.append(f"{file}: {c['name']} {c['text']!r} drawn at {b} outside its box {[x, y, w, h]}")
            elif not (w >= sw and h >= sh) and outside(0, 0, sw, sh):
                lines.append(f"{file}: {c['name']} {c['text']!r} drawn at {b} past the stage's edge")
    return lines
