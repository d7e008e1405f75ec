#!/usr/bin/env python3
"""Start-up time of the player: from starting the process to its first page shown, over N runs, next to a
bare Qt WebEngine view (bench_player_bare_webview) showing the same page.

The page lies on a local HTTP server run by this script; once loaded it asks the server for "/shown",
whose arrival ends a run. Each player run gets a fresh per-user root and a built browser's folder with a
"Config.FEL" whose start page is that page. Both programs run on the same display: an Xvfb of their
own when there is one (as a user would see them), offscreen otherwise.

    bench/player-startup.py [build folder] [runs]      (defaults: build, 10)
"""
import http.server
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from benchdisplay import start_display

PAGE = (b"<html><head><title>Bench</title></head><body><h1>First page</h1>"
        b"<script>window.addEventListener('load', function () { fetch('/shown'); });</script></body></html>")

DESIGN = """Ostrafel=V2.0
Object=MainDialog
Height=300
Width=400
Position=Upper Left
NormalState=Main State
StartSound=<NoSound>
ExitSound=<NoSound>
end
Object=Web
Startpage={start}
Object=Hooks
end
end
Object=State
Name=Main State
Object=Web
Top=0
Left=0
Height=300
Width=400
Visible=1
end
endState
"""

shown = threading.Event()


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path == "/shown":
            shown.set()
        body = PAGE if self.path == "/page.html" else b""
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def run_once(command, cwd, env):
    shown.clear()
    begin = time.monotonic()
    process = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ok = shown.wait(30)
    elapsed = time.monotonic() - begin
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    if not ok:
        sys.exit("%s showed no page within 30 s" % command[0])
    return elapsed


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    player = os.path.join(build, "kit/designer/app/Builder")
    bare = os.path.join(build, "bench/bench_player_bare_webview")
    for program in (player, bare):
        if not os.access(program, os.X_OK):
            sys.exit("no program at %s: build the targets Builder and bench_player_bare_webview first" % program)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/page.html" % server.server_address[1]
    xvfb, display = start_display()
    work = tempfile.mkdtemp(prefix="player-startup-")
    try:
        times = {"player": [], "bare view": []}
        for i in range(runs):
            run = os.path.join(work, "run%d" % i)
            folder = os.path.join(run, "browser")
            os.makedirs(folder)
            with open(os.path.join(folder, "Config.FEL"), "w", newline="\r\n") as design:
                design.write(DESIGN.format(start=url))
            env = dict(os.environ, ORVEL_ROOT=os.path.join(run, "root"), HOME=os.path.join(run, "home"),
                       XDG_RUNTIME_DIR=os.path.join(run, "runtime"), QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu",
                       QTWEBENGINE_DISABLE_SANDBOX="1", **display)
            os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
            times["player"].append(run_once([os.path.abspath(player)], folder, env))
            times["bare view"].append(run_once([os.path.abspath(bare), url], folder, env))
        print("start to first page shown, %d runs, %s:" % (runs, "xcb on Xvfb" if xvfb else "offscreen"))
        for name, values in times.items():
            print("  %-9s median %.3f s  (min %.3f, max %.3f)" % (name, statistics.median(values), min(values),
                                                                 max(values)))
        median = statistics.median(times["player"])
        print("player median %s the floor of 1.5 s" % ("within" if median <= 1.5 else "OVER"))
    finally:
        server.shutdown()
        if xvfb:
            xvfb.terminate()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
