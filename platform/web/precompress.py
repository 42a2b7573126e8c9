#!/usr/bin/python3
# The web app's compressible files made smaller once, at build time: NAME.br (brotli at its best)
# and NAME.gz (zopfli's gzip) beside each, which the joke server sends when the browser accepts.
# Only files newer than their packed twins are packed again; each is written whole, then renamed.
# --check: every twin newer than its file must unpack to exactly that file (the server sends it).
#   precompress.py [--check] WWW_DIR
import concurrent.futures
import os
import subprocess
import sys

# The types the server compresses (server/http/web_app_files.cpp: the compressible rows).
EXTENSIONS = (".html", ".js", ".wasm", ".data", ".webmanifest", ".json", ".script", ".svg", ".ttf", ".otf", ".css")


def pack(src, suffix, command):
    dst = src + suffix
    if os.path.exists(dst) and os.stat(dst).st_mtime_ns >= os.stat(src).st_mtime_ns:
        return False
    tmp = dst + ".tmp"
    with open(tmp, "wb") as out:
        subprocess.run(command + [src], stdout=out, check=True)
    # Worth it only when smaller: a packed twin as big as the file is removed (the server then
    # sends the file itself, or its own gzip).
    if os.path.getsize(tmp) >= os.path.getsize(src):
        os.remove(tmp)
        if os.path.exists(dst):
            os.remove(dst)
        return False
    os.replace(tmp, dst)
    return True


def check(root):
    """Each twin the server would send (as new as its file) unpacked and compared with the file."""
    checked, wrong = 0, []
    for folder, _, files in os.walk(root):
        for name in files:
            if not name.endswith(EXTENSIONS):
                continue
            src = os.path.join(folder, name)
            for suffix, unpack in ((".br", ["brotli", "-d", "-c"]), (".gz", ["gzip", "-d", "-c"])):
                twin = src + suffix
                if not os.path.exists(twin) or os.stat(twin).st_mtime_ns < os.stat(src).st_mtime_ns:
                    continue
                out = subprocess.run(unpack + [twin], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
                checked += 1
                if out.returncode != 0 or out.stdout != open(src, "rb").read():
                    wrong.append(twin)
    for w in wrong:
        print(f"precompress: {w} does not unpack to its file", file=sys.stderr)
    print(f"precompress: {checked} packed file(s) checked, {len(wrong)} wrong")
    return 1 if wrong or checked == 0 else 0


def main():
    if sys.argv[1] == "--check":
        return check(sys.argv[2])
    root = sys.argv[1]
    jobs = []
    for folder, _, files in os.walk(root):
        for name in files:
            if name.endswith(EXTENSIONS):
                src = os.path.join(folder, name)
                jobs.append((src, ".br", ["brotli", "--best", "--lgwin=24", "-c"]))
                jobs.append((src, ".gz", ["zopfli", "--gzip", "-c"]))
    # The packers are programs of their own: one per core at a time (at most 6).
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(6, os.cpu_count() or 1)) as pool:
        made = sum(pool.map(lambda job: pack(*job), jobs))
    print(f"precompress: {made} packed file(s) made in {root}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
