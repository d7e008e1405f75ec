#!/usr/bin/env python3
"""Receiving into a large In: 1,000 messages of 10 KB fetched from a dovecot started here on 127.0.0.1:110
and filed by the mail client's program filer with In shown (bench_pop3_filing), into In holding 0, 10,000
and 50,000 emails; next to Python's poplib appending the same messages to an mbox of as many messages with
an fsync per message. Needs root; take the mail ports' turn:

    cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build build-release --target bench_pop3_filing
    sudo flock /tmp/orvel-mailports.lock bench/pop3-filing.py build-release [sizes...]
"""
import os
import poplib
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

COUNT = 1000
SIZE = 10 * 1024
build = sys.argv[1] if len(sys.argv) > 1 else "build"
sizes = [int(s) for s in sys.argv[2:]] or [0, 10000, 50000]
exe = os.path.join(build, "bench", "bench_pop3_filing")

root = tempfile.mkdtemp(prefix="orvel-pop3-filing-")
os.chmod(root, 0o755)
maildir = os.path.join(root, "mail", "bench", "Maildir")
for sub in ("cur", "new", "tmp"):
    os.makedirs(os.path.join(maildir, sub))
for i in range(COUNT):
    head = (f"From: Sender {i} <s{i}@example.org>\r\nTo: bench@example.org\r\nSubject: Message {i}\r\n"
            f"Date: Tue, 15 Dec 2026 06:{i // 60 % 60:02d}:{i % 60:02d} +0000\r\n\r\n")
    body = ("x" * 68 + "\r\n") * ((SIZE - len(head)) // 70)
    with open(os.path.join(maildir, "new", f"{100000 + i}.bench"), "w") as f:
        f.write(head + body)
for dirpath, dirs, files in os.walk(os.path.join(root, "mail")):
    for name in dirs + files:
        os.chown(os.path.join(dirpath, name), 65534, 65534)
os.chown(os.path.join(root, "mail"), 65534, 65534)
with open(os.path.join(root, "passwd"), "w") as f:
    f.write(f"bench:{{PLAIN}}secret:65534:65534::{root}/mail/bench::\n")
with open(os.path.join(root, "dovecot.conf"), "w") as f:
    f.write(f"""base_dir = {root}/run
state_dir = {root}/state
log_path = {root}/dovecot.log
protocols = pop3
listen = 127.0.0.1
ssl = no
disable_plaintext_auth = no
first_valid_uid = 1
passdb {{
  driver = passwd-file
  args = scheme=PLAIN username_format=%u {root}/passwd
}}
userdb {{
  driver = passwd-file
  args = username_format=%u {root}/passwd
}}
mail_location = maildir:~/Maildir
service pop3-login {{
  inet_listener pop3 {{
    address = 127.0.0.1
    port = 110
  }}
  inet_listener pop3s {{
    port = 0
  }}
}}
""")
server = subprocess.Popen(["/usr/sbin/dovecot", "-F", "-c", os.path.join(root, "dovecot.conf")])
try:
    for _ in range(100):
        try:
            socket.create_connection(("127.0.0.1", 110), 1).close()
            break
        except OSError:
            time.sleep(0.1)

    def poplib_run(held):
        """Seconds to fetch every message into an mbox holding `held` short ones, an fsync after each."""
        path = os.path.join(root, "bench.mbox")
        with open(path, "wb") as box:
            for i in range(held):
                box.write(b"From sender@example.org Tue Dec 15 06:00:00 2026\nSubject: Held %d\n\n%s\n\n"
                          % (i, b"Hello, the figures for this quarter are attached. " * 2))
        start = time.monotonic()
        p = poplib.POP3("127.0.0.1", 110)
        p.user("bench")
        p.pass_("secret")
        n, _ = p.stat()
        with open(path, "ab") as box:
            for i in range(1, n + 1):
                _, lines, _ = p.retr(i)
                box.write(b"From sender@example.org Tue Dec 15 06:00:00 2026\n" + b"\n".join(lines) + b"\n\n")
                box.flush()
                os.fsync(box.fileno())
        p.quit()
        seconds = time.monotonic() - start
        os.remove(path)
        return n, seconds

    poplib_run(0)  # warms the server's index
    rows = []
    for held in sizes:
        n, py_seconds = poplib_run(held)
        program = os.path.join(root, f"program-{held}")
        out = subprocess.run(os.environ.get("BENCH_WRAP", "").split() + [exe, program, "bench", "secret", str(held)],
                             capture_output=True, text=True, check=True).stdout.strip()
        shutil.rmtree(program, ignore_errors=True)
        seconds = float(re.search(r"in ([0-9.]+) s", out).group(1))
        rows.append((held, py_seconds, seconds, out))
        print(f"In of {held:6d}:  poplib+mbox {py_seconds:6.2f} s   lumora {seconds:6.2f} s   "
              f"rate vs poplib {py_seconds / seconds:5.2f}  ({out})", flush=True)
    times = [r[2] for r in rows]
    print(f"slowest / fastest: {max(times) / min(times):.2f}  (goal 1.3 or less); "
          f"worst rate vs poplib {min(r[1] / r[2] for r in rows):.2f}  (goal 0.5 or more)")
finally:
    server.terminate()
    server.wait()
    shutil.rmtree(root, ignore_errors=True)
