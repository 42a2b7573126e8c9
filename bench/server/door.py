#!/usr/bin/env python3
"""Attacks on the door of one joke-server, each bounded, with what the server held under them.

usage: bench/server/door.py [BUILD_DIR] [attack ...]
  BUILD_DIR: where joke-server was built (build/default); attacks: chunked last_chunk bodies
  idle installations guesses radio (all by default). Prints one line per attack: peak RSS,
  what the attacker got and whether a legitimate probe from another address was answered.
A step that cannot run (no server, no port) fails the script.
"""
import os
import random
import resource
import select
import socket
import subprocess
import sys
import tempfile
import threading
import time

BUILD = sys.argv[1] if len(sys.argv) > 1 and not sys.argv[1].isalpha() else "build/default"
WANTED = [a for a in sys.argv[1:] if a.isalpha() and "_" not in a or a == "last_chunk"]

ACCESS = ("params=access%7CORG%7Cen_US&fb_response=0%7C0%7C0%7C0%7C0%7C0%7C0%7C0&main_session_id=NaN"
          "&platform=ANDROID&version=A_34&country=EN")


def form_request(form):
    return ("POST /en/req.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
            "Content-Length: %d\r\n\r\n%s" % (len(form), form)).encode()


def connect(port, source="127.0.0.1", rcvbuf=0):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if rcvbuf:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
    s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    return s


def exchange(port, data, source="127.0.0.1", wait=5.0):
    """Sends data and reads one reply (head and Content-Length body); returns it as text."""
    try:
        s = connect(port, source)
    except OSError as e:
        return "connect failed: %s" % e
    s.settimeout(wait)
    out = b""
    try:
        s.sendall(data)
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            out += chunk
            end = out.find(b"\r\n\r\n")
            if end >= 0:
                length = 0
                for line in out[:end].split(b"\r\n"):
                    if line.lower().startswith(b"content-length:"):
                        length = int(line.split(b":")[1])
                if len(out) >= end + 4 + length:
                    break
    except OSError:
        pass
    finally:
        s.close()
    return out.decode("latin1")


def status(reply):
    return reply.split("\r\n", 1)[0] or "(nothing)"


class Server:
    def __init__(self, *extra):
        self.dir = tempfile.mkdtemp(prefix="jr-door-")
        port_file = os.path.join(self.dir, "port")
        self.proc = subprocess.Popen(
            [os.path.join(BUILD, "server", "joke-server"), "serve", "--port", "0", "--db",
             os.path.join(self.dir, "jokes.sqlite"), "--media", os.path.join(self.dir, "media"),
             "--port-file", port_file, "--quiet", *extra])
        for _ in range(200):
            if os.path.exists(port_file) and open(port_file).read().strip():
                break
            time.sleep(0.05)
        self.port = int(open(port_file).read().strip())

    def rss_mb(self, field="VmRSS"):
        for line in open("/proc/%d/status" % self.proc.pid):
            if line.startswith(field):
                return int(line.split()[1]) // 1024
        return -1

    def alive(self):
        return self.proc.poll() is None

    def probe(self, source="127.0.0.2"):
        return status(exchange(self.port, form_request(ACCESS), source))

    def stop(self):
        self.proc.terminate()
        self.proc.wait()
        subprocess.run(["rm", "-rf", self.dir])


def report(name, server, what):
    print("%-13s peak RSS %4d MB (now %4d MB), %s; probe from another address: %s; server %s" %
          (name, server.rss_mb("VmHWM"), server.rss_mb(), what, server.probe(),
           "alive" if server.alive() else "DEAD"))
    sys.stdout.flush()


POST = "POST /en/req.php HTTP/1.1\r\nHost: x\r\n"


def attack_chunked(server):
    """One connection: a chunked body whose chunk-size line carries an endless extension, 4 s."""
    s = connect(server.port)
    s.sendall((POST + "Transfer-Encoding: chunked\r\n\r\n1;").encode())
    sent, start, junk = 0, time.time(), b"e" * 65536
    s.setblocking(False)
    reply = b""
    while time.time() - start < 4:
        try:
            sent += s.send(junk)
        except BlockingIOError:
            time.sleep(0.01)
        except OSError:
            break
        try:
            reply += s.recv(4096)
        except (BlockingIOError, OSError):
            pass
    s.close()
    report("chunked", server, "sent %d MB, got %s" % (sent // 2**20, status(reply.decode("latin1"))))


def attack_last_chunk(server):
    """A chunked body that is only the last chunk, sent a byte at a time, 20 times."""
    replies = set()
    for _ in range(20):
        s = connect(server.port)
        for b in (POST + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n").encode():
            s.send(bytes([b]))
        s.settimeout(5)
        try:
            replies.add(status(s.recv(4096).decode("latin1")))
        except OSError:
            replies.add("(nothing)")
        s.close()
    report("last_chunk", server, "got %s" % ", ".join(sorted(replies)))


def attack_bodies(server, n=200):
    """n connections each announcing 17,000,000 bytes and sending all but the last byte."""
    head = (POST + "Content-Type: application/octet-stream\r\nContent-Length: 17000000\r\n\r\n").encode()
    answers, lock = {}, threading.Lock()
    socks = []

    def one(i):
        s = connect(server.port, "127.0.%d.%d" % (1 + i // 200, 1 + i % 200))
        socks.append(s)
        s.sendall(head)
        left, block = 16999999, b"b" * 262144
        s.settimeout(10)
        try:
            while left > 0:
                left -= s.send(block[:left])
        except OSError:
            pass
        # Held bodies wait for their last byte: no reply. Refused ones have had theirs.
        s.settimeout(3)
        try:
            r = status(s.recv(4096).decode("latin1"))
        except socket.timeout:
            r = "held (no reply yet)"
        except OSError:
            r = "(reset)"
        with lock:
            answers[r] = answers.get(r, 0) + 1

    threads = [threading.Thread(target=one, args=(i,)) for i in range(n)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    report("bodies", server, "of %d: %s" % (n, ", ".join("%d %s" % (v, k) for k, v in sorted(answers.items()))))
    for s in socks:
        s.close()


def attack_idle(server, n=3000):
    """n idle connections from one address (the server runs with --max-connections 2000)."""
    socks = []
    for _ in range(n):
        try:
            socks.append(connect(server.port))
        except OSError:
            break
    time.sleep(1)
    report("idle", server, "%d held open from 127.0.0.1; from it: %s" % (len(socks), server.probe("127.0.0.1")))
    for s in socks:
        s.close()


def attack_installations(server, addresses=1000, each=25):
    """New installations ("welcome" without a number) from many addresses."""
    issued = refused = 0
    start = time.time()
    for i in range(addresses):
        for _ in range(each):
            r = exchange(server.port, form_request("params=welcome%7C&country=NA&main_session_id=NaN"),
                         "127.%d.%d.1" % (2 + i // 250, i % 250))  # a network each
            body = r.split("\r\n\r\n", 1)[-1]
            if body.startswith("welcome|"):
                issued += 1
            else:
                refused += 1
    report("installations", server, "from %d addresses in %.1f s: %d issued, %d refused" %
           (addresses, time.time() - start, issued, refused))


def reply_fields(reply):
    return reply.split("\r\n\r\n", 1)[-1].split("|")


def attack_guesses(server, addresses=1000, each=20):
    """Each address (a network each) guesses `each` made-up first-access numbers (30.9 bits); the
    owner's real one is slipped in among them at a random place, sent as an access: given or not.
    Then each sends the owner's welcome number (49.7 bits); last the owner from its own network."""
    home = "127.200.0.1"
    owner = reply_fields(exchange(server.port, form_request(ACCESS), home))[1]
    welcomed = reply_fields(exchange(server.port, form_request(
        "params=welcome%7C&country=NA&main_session_id=NaN"), home))[2]

    def access(number, src):
        fields = reply_fields(exchange(server.port, form_request(ACCESS.replace("=NaN", "=" + number)), src))
        if len(fields) < 2 or fields[0] != "access":
            raise SystemExit("guesses: the access from %s was not answered: %s" % (src, "|".join(fields)[:80]))
        return fields[1] == number

    given = found = 0
    start = time.time()
    for i in range(addresses):
        src = "127.%d.%d.2" % (100 + i // 250, i % 250)
        slipped = random.randrange(each + 1)
        for k in range(each + 1):
            if k == slipped:
                given += access(owner, src)
            else:
                n = random.randrange(100000000, 2**31 - 1)
                exchange(server.port, form_request("params=exit&country=NA&main_session_id=%d" % n), src)
        r = exchange(server.port, form_request("params=welcome%%7C&country=NA&main_session_id=%s" % welcomed), src)
        found += reply_fields(r)[-1] == welcomed
    report("guesses", server,
           "%d addresses x %d guesses in %.1f s; the first-access number slipped among them given to %d of them, "
           "the welcome number then to %d; the owner from its own network: %s, from a new one: %s" %
           (addresses, each, time.time() - start, given, found,
            "given" if access(owner, "127.200.0.9") else "NOT given",
            "given" if access(owner, "127.201.0.1") else "not given"))


def attack_radio(server, n=3000):
    """n radio listeners that never read; 45 s later, how many are still served."""
    socks = []
    for _ in range(n):
        s = connect(server.port, rcvbuf=4096)
        s.sendall(b"GET /radio/live.mp3 HTTP/1.1\r\nHost: x\r\n\r\n")
        socks.append(s)
    time.sleep(45)
    still = 0
    for s in socks:
        s.setblocking(False)
        got, closed = 0, False
        deadline = time.time() + 2
        poller = select.poll()  # descriptors past 1024: no select()
        poller.register(s, select.POLLIN)
        while got < 200000 and time.time() < deadline:
            if not poller.poll(500):
                break
            try:
                chunk = s.recv(65536)
            except OSError:
                closed = True
                break
            if not chunk:
                closed = True
                break
            got += len(chunk)
        still += not closed
        if still > 20:  # a live one reads on for ever: a few are enough to say so
            break
    report("radio", server, "of %d never reading, %s still served after 45 s" % (n, still))
    for s in socks:
        s.close()


def main():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    attacks = [("chunked", attack_chunked, []), ("last_chunk", attack_last_chunk, []),
               ("bodies", attack_bodies, []), ("idle", attack_idle, ["--max-connections", "2000"]),
               ("installations", attack_installations, []), ("guesses", attack_guesses, []),
               ("radio", attack_radio, [])]
    for name, fn, extra in attacks:
        if WANTED and name not in WANTED:
            continue
        server = Server(*extra)
        try:
            print("%-13s start RSS %4d MB" % (name, server.rss_mb()))
            fn(server)
        finally:
            server.stop()


if __name__ == "__main__":
    main()
