#!/usr/bin/env python3
"""Receiving into a large In: 1,000 messages of 10 KB fetched from a dovecot started here on 127.0.0.1:110
into In holding 0, 10,000 and 50,000 emails, each stored message deleted on the server, by

  - lumora, the program itself, started under Xvfb from a fresh root (its stores written by
    `bench_pop3_filing --seed`) and sent Ctrl+M: timed by the program from the receive command to the
    server's reply to QUIT, with the longest stall of its event loop meanwhile (ORVEL_RECEIVE_MARKER);
  - bench_pop3_filing, the program's session and filer without the window;
  - Python's poplib appending the same messages to an mbox of as many messages, made durable either after
    each message or, as ours, after each batch of 1 MB (DELE for a message only once it is durable).

The mail has a user's shape (bench/mailcorpus.py): bodies of ordinary words with the frequencies of real text
over Debian's word list, some with an HTML part or an attachment, about 3 in 10 junk, most senders of good mail
in the address book; the program's stores are a user's after months: a junk predictor trained on 3,000 good
and 1,500 junk such messages as the program trains it (each filed by the program's filing, the misfiled ones
then moved into or out of Junk by the program's move; over 100,000 words), an address book of 300 people, the spelling dictionary the
build makes. --old-corpus measures the older case instead: every body line one 68-letter word, the junk
predictor and the address book empty.

The sides alternate in order from round to round. TRACE_RECEIVE attaches a tracer to the program for each
receive (its command with "-p <pid>" added; {held} is In's size), e.g. "strace -f -c -o /tmp/calls.{held}" as
the system calls were counted; SHOT_RECEIVE names a screenshot taken after it. The program and
bench_pop3_filing each say what their receive filed in Junk: the junk caught and the good mail marked junk.
Needs root, Xvfb and xdotool; take the mail ports' turn:

    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build --target bench_pop3_filing lumora
    sudo flock /tmp/orvel-mailports.lock bench/pop3-filing.py build [--rounds N] [--only WORD[,WORD...]] [--old-corpus] [sizes...]
"""
import os
import poplib
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mailcorpus  # noqa: E402

COUNT = 1000
SIZE = 10 * 1024
BATCH_BYTES = 1024 * 1024  # the program's batch (lumora/engine/DownloadFiling.cpp)
args = sys.argv[1:]
rounds = 5
if "--rounds" in args:
    i = args.index("--rounds")
    rounds = int(args[i + 1])
    del args[i:i + 2]
only = None  # --only <word>[,<word>...]: the sides whose name holds one of them
if "--only" in args:
    i = args.index("--only")
    only = args[i + 1].split(",")
    del args[i:i + 2]
old_corpus = "--old-corpus" in args
if old_corpus:
    args.remove("--old-corpus")
build = args[0] if args else "build"
sizes = [int(s) for s in args[1:]] or [0, 10000, 50000]
bench_exe = os.path.abspath(os.path.join(build, "bench", "bench_pop3_filing"))
program_exe = os.path.abspath(os.path.join(build, "lumora", "windows", "lumora"))

root = tempfile.mkdtemp(prefix="orvel-pop3-filing-")
os.chmod(root, 0o755)
maildir = os.path.join(root, "mail", "bench", "Maildir")
for sub in ("cur", "new", "tmp"):
    os.makedirs(os.path.join(maildir, sub))
messages = []
corpus_args = []
if old_corpus:
    for i in range(COUNT):
        head = (f"From: Sender {i} <s{i}@example.org>\r\nTo: bench@example.org\r\nSubject: Message {i}\r\n"
                f"Date: Tue, 15 Dec 2026 06:{i // 60 % 60:02d}:{i % 60:02d} +0000\r\n\r\n")
        body = ("x" * 68 + "\r\n") * ((SIZE - len(head)) // 70)
        messages.append(head + body)
else:
    corpus = mailcorpus.Corpus(seed=1)
    messages = [corpus.message(i, SIZE) for i in range(COUNT)]
    training = os.path.join(root, "corpus")
    corpus.write_training(training, 3000, 1500, SIZE)
    # The junk among the messages, by Message-ID: each side's run says what it caught and what it marked.
    junk_ids = os.path.join(root, "junk-ids.txt")
    with open(junk_ids, "w") as f:
        for i, text in enumerate(messages):
            if mailcorpus.Corpus.is_junk(i):
                f.write(re.search(r"^Message-ID: (\S+)", text, re.M).group(1) + "\n")
    corpus_args = ["--corpus", training, "--junk-ids", junk_ids]


fills = 0


def fill_mailbox():
    """Puts every message in the mailbox again (each side deletes what it stored), under new names: the server
    takes them for new mail."""
    global fills
    fills += 1
    for sub in ("cur", "new"):
        for name in os.listdir(os.path.join(maildir, sub)):
            os.remove(os.path.join(maildir, sub, name))
    for i, text in enumerate(messages):
        path = os.path.join(maildir, "new", f"{100000 + i}.{fills}.bench")
        with open(path, "w") as f:
            f.write(text)
    for dirpath, dirs, files in os.walk(os.path.join(root, "mail")):
        for name in dirs + files:
            os.chown(os.path.join(dirpath, name), 65534, 65534)
    os.chown(os.path.join(root, "mail"), 65534, 65534)


def left_on_server():
    return sum(len(os.listdir(os.path.join(maildir, sub))) for sub in ("cur", "new"))


fill_mailbox()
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
display = None
xvfb = None
try:
    for _ in range(100):
        try:
            socket.create_connection(("127.0.0.1", 110), 1).close()
            break
        except OSError:
            time.sleep(0.1)
    d = 90
    while os.path.exists(f"/tmp/.X11-unix/X{d}") or os.path.exists(f"/tmp/.X{d}-lock"):
        d += 1
    display = f":{d}"
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if os.path.exists(f"/tmp/.X11-unix/X{d}"):
            break
        time.sleep(0.1)

    def poplib_run(held, per_batch):
        """Seconds to fetch and delete every message into an mbox holding `held` short ones, made durable
        after each message or after each batch of 1 MB (and at the end)."""
        fill_mailbox()
        path = os.path.join(root, "bench.mbox")
        with open(path, "wb") as box:
            for i in range(held):
                box.write(b"From sender@example.org Tue Dec 15 06:00:00 2026\nSubject: Held %d\n\n%s\n\n"
                          % (i, b"Hello, the figures for this quarter are attached. " * 2))
            box.flush()
            os.fsync(box.fileno())
        start = time.monotonic()
        p = poplib.POP3("127.0.0.1", 110)
        p.user("bench")
        p.pass_("secret")
        n, _ = p.stat()
        if n != COUNT:
            raise RuntimeError(f"the server holds {n} messages, not {COUNT}")
        waiting, waiting_bytes = [], 0
        with open(path, "ab") as box:
            for i in range(1, n + 1):
                _, lines, _ = p.retr(i)
                record = b"From sender@example.org Tue Dec 15 06:00:00 2026\n" + b"\n".join(lines) + b"\n\n"
                box.write(record)
                waiting.append(i)
                waiting_bytes += len(record)
                if not per_batch or waiting_bytes >= BATCH_BYTES or i == n:
                    box.flush()
                    os.fsync(box.fileno())
                    for number in waiting:
                        p.dele(number)
                    waiting, waiting_bytes = [], 0
        p.quit()
        seconds = time.monotonic() - start
        os.remove(path)
        return seconds, f"{n} messages"

    def environment(home):
        for sub in ("home", "data", "config", "cache", "run"):
            os.makedirs(os.path.join(home, sub), exist_ok=True)
        os.chmod(os.path.join(home, "run"), 0o700)
        return dict(os.environ, ORVEL_ROOT=os.path.join(home, "root"), HOME=os.path.join(home, "home"),
                    XDG_DATA_HOME=os.path.join(home, "data"), XDG_CONFIG_HOME=os.path.join(home, "config"),
                    XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_RUNTIME_DIR=os.path.join(home, "run"))

    def engine_run(held):
        fill_mailbox()
        home = os.path.join(root, f"engine-{held}")
        env = environment(home)
        out = subprocess.run(os.environ.get("BENCH_WRAP", "").split() +
                             [bench_exe, os.path.join(env["ORVEL_ROOT"], "lumora"), "bench", "secret", str(held)] +
                             corpus_args,
                             capture_output=True, text=True, check=True, env=env).stdout.strip()
        shutil.rmtree(home, ignore_errors=True)
        return float(re.search(r"in ([0-9.]+) s", out).group(1)), out + f", {left_on_server()} left on the server"

    def cpu_seconds(pid):
        """The processor time a process has had so far, user and system, all its threads."""
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def program_log():
        with open(os.path.join(root, "program.log"), errors="replace") as f:
            return f.read()[-4000:]

    def program_run(held):
        fill_mailbox()
        home = os.path.join(root, f"program-{held}")
        env = environment(home)
        subprocess.run([bench_exe, os.path.join(env["ORVEL_ROOT"], "lumora"), "bench", "secret", str(held), "--seed"] +
                       corpus_args, check=True, env=env)
        started = os.path.join(home, "started")
        received = os.path.join(home, "received")
        env = dict(env, DISPLAY=display, QT_QPA_PLATFORM="xcb", ORVEL_STARTUP_MARKER=started,
                   ORVEL_RECEIVE_MARKER=received)
        env.pop("QT_QPA_PLATFORMTHEME", None)
        app = subprocess.Popen([program_exe], env=env, stdout=subprocess.DEVNULL,
                               stderr=open(os.path.join(root, "program.log"), "a"))
        tracer = None
        try:
            deadline = time.monotonic() + 120
            while not os.path.exists(started):
                if app.poll() is not None or time.monotonic() > deadline:
                    raise RuntimeError("the program did not start:\n" + program_log())
                time.sleep(0.05)
            time.sleep(1.0)  # the first paints settle, as before a user's key
            xenv = dict(os.environ, DISPLAY=display)
            window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(app.pid)],
                                    capture_output=True, text=True, env=xenv, timeout=60).stdout.split()[0]
            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=xenv, check=True, timeout=60)
            if os.environ.get("TRACE_RECEIVE"):
                # A tracer attached to the program for one receive, e.g. "strace -f -c -o /tmp/calls.{held}".
                tracer = subprocess.Popen(os.environ["TRACE_RECEIVE"].format(held=held).split() + ["-p", str(app.pid)],
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                time.sleep(1.0)
            cpu_before = cpu_seconds(app.pid)
            subprocess.run(["xdotool", "key", "ctrl+m"], env=xenv, check=True, timeout=60)
            while True:
                if os.path.exists(received):
                    with open(received) as f:
                        line = f.read()
                    if line.endswith("\n"):
                        cpu = cpu_seconds(app.pid) - cpu_before
                        break
                if app.poll() is not None or time.monotonic() > deadline + 300:
                    raise RuntimeError("no receive was measured:\n" + program_log())
                time.sleep(0.05)
            if os.environ.get("SHOT_RECEIVE"):
                # What the window shows after the receive: $SHOT_RECEIVE is the picture's name, {held} In's size.
                time.sleep(1.0)
                subprocess.run(["import", "-window", "root", os.environ["SHOT_RECEIVE"].format(held=held)], env=xenv,
                               timeout=60)
        finally:
            if tracer:
                tracer.send_signal(2)
                tracer.wait()
            app.terminate()
            app.wait()
        elapsed_ms, stall_ms = (float(x) for x in line.split()[:2])
        verdicts = ""
        if corpus_args:
            verdicts = ", " + subprocess.run([bench_exe, os.path.join(env["ORVEL_ROOT"], "lumora"), "bench", "secret",
                                              str(held), "--verdicts"] + corpus_args, capture_output=True, text=True,
                                             check=True, env=env).stdout.strip()
        shutil.rmtree(home, ignore_errors=True)
        left = left_on_server()
        return elapsed_ms / 1000.0, (f"longest stall {stall_ms:.0f} ms, processor {cpu:.2f} s, {COUNT - left} received, "
                                     f"{left} left{verdicts}")

    sides = [
        ("poplib, fsync per message", lambda held: poplib_run(held, False)),
        ("poplib, fsync per batch", lambda held: poplib_run(held, True)),
        ("bench_pop3_filing", engine_run),
        ("lumora (the program)", program_run),
    ]
    sides = [side for side in sides if only is None or any(word in side[0] for word in only)]
    poplib_run(0, True)  # warms the server's index
    results = {}  # (side, held) -> [seconds]
    stalls = {}
    verdicts = {}  # (side, held) -> what its last run caught and marked
    load = os.getloadavg()
    print(f"load average at the start: {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}", flush=True)
    for r in range(rounds):
        order = sides if r % 2 == 0 else list(reversed(sides))
        for held in sizes:
            for name, run in order:
                seconds, said = run(held)
                results.setdefault((name, held), []).append(seconds)
                m = re.search(r"longest stall ([0-9.]+) ms", said)
                if m:
                    stalls.setdefault((name, held), []).append(float(m.group(1)))
                m = re.search(r"junk caught \d+ of \d+, good mail marked junk \d+ of \d+", said)
                if m:
                    verdicts[(name, held)] = m.group(0)
                print(f"round {r + 1}  In of {held:6d}  {name:28s} {seconds:6.2f} s  ({said})", flush=True)
    load = os.getloadavg()
    print(f"load average at the end: {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}")
    print()
    print("| side | In of | median s | min s | max s | longest stall ms (max) |")
    print("|---|---:|---:|---:|---:|---:|")
    for name, _ in sides:
        for held in sizes:
            t = results[(name, held)]
            s = stalls.get((name, held))
            stall = f"{max(s):.0f}" if s else ""
            print(f"| {name} | {held} | {statistics.median(t):.2f} | {min(t):.2f} | {max(t):.2f} | {stall} |")
    print()
    for (name, held), said in verdicts.items():
        print(f"{name}, In of {held}: {said}")
    print()
    names = [name for name, _ in sides]
    for name in [n for n in ("lumora (the program)", "bench_pop3_filing") if n in names]:
        med = [statistics.median(results[(name, held)]) for held in sizes]
        print(f"{name}: slowest / fastest In {max(med) / min(med):.2f} (goal 1.3 or less)")
        for anchor in [n for n in ("poplib, fsync per message", "poplib, fsync per batch") if n in names]:
            worst = min(statistics.median(results[(anchor, held)]) / statistics.median(results[(name, held)])
                        for held in sizes)
            print(f"    worst rate against {anchor}: {worst:.2f} (goal 0.5 or more)")
finally:
    if xvfb:
        xvfb.terminate()
        xvfb.wait()
    server.terminate()
    server.wait()
    shutil.rmtree(root, ignore_errors=True)
