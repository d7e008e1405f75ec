#!/usr/bin/env python3
"""FTP upload speed: the main program's FTP client (bench_ftp_upload, its whole upload path) next to
`curl -T`, both sending the same 200 MB file to the test FTP server (pyftpdlib) on 127.0.0.1, in turn
(A B A B ...), each run a whole process. Prints each side's median wall time and the median of the ratios
client/curl, pair by pair.

    bench/ftp-upload.py [build folder] [runs]
"""
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

SIZE = 200 * 1024 * 1024
build = sys.argv[1] if len(sys.argv) > 1 else "build"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
here = os.path.dirname(os.path.abspath(__file__))
exe = os.path.join(build, "bench", "bench_ftp_upload")
server_script = os.path.join(here, "..", "vl", "net", "tests", "data", "ftp_server.py")

root = tempfile.mkdtemp(prefix="orvel-ftp-bench-")
home = os.path.join(root, "home")
os.makedirs(home)
local = os.path.join(root, "upload.bin")
with open(local, "wb") as f:
    block = os.urandom(1024 * 1024)
    for _ in range(SIZE // len(block)):
        f.write(block)

with socket.socket() as s:
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
server = subprocess.Popen(["/usr/bin/python3", server_script, str(port), home, "user", "secret"],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    for _ in range(100):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            break
        except OSError:
            time.sleep(0.1)
    env = dict(os.environ, ORVEL_ROOT=os.path.join(root, "orvel"), QT_QPA_PLATFORM="offscreen")
    client_cmd = [exe, local, str(port)]
    curl_cmd = ["curl", "-s", "-S", "-T", local, f"ftp://user:secret@127.0.0.1:{port}/curl.bin"]

    def timed(cmd):
        start = time.perf_counter()
        subprocess.run(cmd, env=env, check=True, stdout=subprocess.DEVNULL)
        return time.perf_counter() - start

    timed(client_cmd)  # warm-up
    timed(curl_cmd)
    ours, theirs = [], []
    for _ in range(runs):
        ours.append(timed(client_cmd))
        theirs.append(timed(curl_cmd))
    with open(local, "rb") as a, open(os.path.join(home, "upload.bin"), "rb") as b:
        if a.read() != b.read():
            sys.exit("the client's upload differs from the file")
    ratios = [a / b for a, b in zip(ours, theirs)]
    print(f"client {statistics.median(ours):.3f} s, curl {statistics.median(theirs):.3f} s (medians of {runs})")
    print(f"client/curl {statistics.median(ratios):.2f} (min {min(ratios):.2f}, max {max(ratios):.2f})")
finally:
    server.terminate()
    server.wait()
    shutil.rmtree(root, ignore_errors=True)
