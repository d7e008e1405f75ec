#!/usr/bin/env python3
"""POP3 fetch rate: the mail client's session (bench_pop3_fetch) next to Python's poplib, both fetching
the same 2,000 messages of 10 KB from a dovecot started here on 127.0.0.1:110. Needs root.

    bench/pop3-fetch.py [build folder]
"""
import os
import poplib
import shutil
import socket
import subprocess
import sys
import tempfile
import time

COUNT = 2000
SIZE = 10 * 1024
build = sys.argv[1] if len(sys.argv) > 1 else "build"
exe = os.path.join(build, "bench", "bench_pop3_fetch")

root = tempfile.mkdtemp(prefix="orvel-pop3-bench-")
os.chmod(root, 0o755)
maildir = os.path.join(root, "mail", "bench", "Maildir")
for sub in ("cur", "new", "tmp"):
    os.makedirs(os.path.join(maildir, sub))
for i in range(COUNT):
    head = f"From: Sender {i} <s{i}@example.org>\r\nTo: bench@example.org\r\nSubject: Message {i}\r\n\r\n"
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

    def poplib_run():
        start = time.monotonic()
        p = poplib.POP3("127.0.0.1", 110)
        p.user("bench")
        p.pass_("secret")
        n, _ = p.stat()
        for i in range(1, n + 1):
            p.retr(i)
        p.quit()
        return n / (time.monotonic() - start)

    poplib_run()  # warms the server's index
    py_rate = poplib_run()

    program = os.path.join(root, "program")
    out = subprocess.run(os.environ.get("BENCH_WRAP", "").split() + [exe, program, "bench", "secret"], capture_output=True, text=True, check=True).stdout
    ours = float(out.strip().split()[-2])
    print(f"poplib:  {py_rate:8.0f} messages/s")
    print(f"lumora:  {ours:8.0f} messages/s  ({out.strip()})")
    print(f"ratio:   {ours / py_rate:8.2f}  (floor 0.5)")
finally:
    server.terminate()
    server.wait()
    shutil.rmtree(root, ignore_errors=True)
