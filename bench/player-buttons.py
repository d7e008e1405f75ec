#!/usr/bin/env python3
"""The player's start with designs of many buttons: seconds from starting the process until it is idle, and its
resident memory then (VmRSS) and at its peak (VmHWM), for designs of 1, 1,000 and 10,000 buttons.

Each design is a built browser's folder, a copy of the player beside a "Config.FEL" (as a build makes it), whose buttons stand on the main window, each with
the same four pictures (normal, touched, pressed, disabled) and the same click sound, as a designer's buttons
share theirs; the start page is the blank page. The player is idle once its process has used no more than 20 ms
of processor time in a second; the time to idle ends where that quiet second began. A run whose player grows past the memory bound is
stopped and reported over it. The player runs on an Xvfb of its own when there is one, offscreen otherwise.

    bench/player-buttons.py [build folder] [runs] [buttons ...]   (defaults: build, 3, 1 1000 10000)
    PLAYER_BENCH_MAX_MB=4096 bounds the memory of a run (default 4096)
    PLAYER_BENCH_PICTURES=0 gives the buttons no pictures; PLAYER_BENCH_BUTTON=160x48 sizes their pictures
"""
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

from benchdisplay import start_display

PICTURES = os.environ.get("PLAYER_BENCH_PICTURES", "1") == "1"
BW, BH = (int(v) for v in os.environ.get("PLAYER_BENCH_BUTTON", "160x48").split("x"))

HEAD = """Ostrafel=V2.0
Object=Bitmaps
File=Graphics\\main.bmp
File=Graphics\\normal.bmp
File=Graphics\\touched.bmp
File=Graphics\\pressed.bmp
File=Graphics\\disabled.bmp
end
Object=Sounds
File=Sounds\\click.wav
end
Object=MainDialog
Top=0
Left=0
Height=700
Width=1000
Position=Upper Left
NormalState=Main State
StartSound=<NoSound>
NormalState=Main State
PoppedState=
StartSound=<NoSound>
ExitSound=<NoSound>
AlwaysOnTop=0
end
Object=Web
Startpage={start}
UserAgent=
Object=Hooks
end
end
"""

STATE_HEAD = """Object=State
Name=Main State
Object=MainDialog
ITop=0
ILeft=0
IRight=1000
IBottom=700
OTop=0
OLeft=0
Bitmap=Graphics\\main.bmp
InvisibleColor=0
end
Object=Web
Top=500
Left=10
Height=190
Width=980
Visible=1
DesignVis=1
NewWindow=
ZOrder=0
ScrollBars=1
end
"""

BUTTON_STATE = """Object=Button
Name=Button{n}
Top={top}
Left={left}
Mask={mask}
Touched={touched}
Pressed={pressed}
Disabled={disabled}
InvisibleColor=16711935
View=0
Alignment=
Sound=Sounds\\click.wav
Hint=Button {n}
ZOrder={z}
Visible=1
DesignVis=1
Object=Action
Target=Main Web
Command=Refresh
Parameter=
end
end
"""

def bmp(width, height, colour):
    """A 24-bit picture: a filled rectangle with a magenta (invisible) corner."""
    row = (width * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(height):
        line = bytearray()
        for x in range(width):
            line += b"\xff\x00\xff" if x < 4 and y < 4 else bytes(colour)
        pixels += line + b"\0" * (row - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + bytes(pixels)


def wav():
    samples = b"\x80" * 800
    return (b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, 1, 8000, 8000, 1, 8) + b"data" + struct.pack("<I", len(samples)) +
            samples)


def make_design(folder, buttons, url):
    os.makedirs(os.path.join(folder, "Graphics"))
    os.makedirs(os.path.join(folder, "Sounds"))
    pictures = {"main": (1000, 700, (200, 200, 200)), "normal": (64, 24, (40, 90, 200)),
                "touched": (64, 24, (60, 120, 230)), "pressed": (64, 24, (20, 60, 160)),
                "disabled": (BW, BH, (128, 128, 128))}
    for name, (w, h, colour) in pictures.items():
        with open(os.path.join(folder, "Graphics", name + ".bmp"), "wb") as f:
            f.write(bmp(w, h, colour))
    with open(os.path.join(folder, "Sounds", "click.wav"), "wb") as f:
        f.write(wav())
    parts = [HEAD.format(start=url)]
    for n in range(1, buttons + 1):
        parts.append("Object=Button\nName=Button%d\nParent=Main Dialog\nend\n" % n)
    parts.append(STATE_HEAD)
    for n in range(1, buttons + 1):
        i = n - 1
        looks = {key: "Graphics\\%s.bmp" % key if PICTURES else "" for key in ("normal", "touched", "pressed", "disabled")}
        parts.append(BUTTON_STATE.format(n=n, left=10 + (i % 14) * 70, top=10 + (i // 14 % 19) * 25, z=n,
                                         mask=looks["normal"], touched=looks["touched"], pressed=looks["pressed"],
                                         disabled=looks["disabled"]))
    parts.append("endState\n")
    with open(os.path.join(folder, "Config.FEL"), "w", newline="\r\n") as f:
        f.write("".join(parts))


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def memory_mb(pid):
    values = {}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                values[key] = int(rest.split()[0]) / 1024
    return values.get("VmRSS", 0), values.get("VmHWM", 0)


def run_once(player, folder, env, max_mb, timeout=180):
    begin = time.monotonic()
    process = subprocess.Popen([os.path.join(folder, "Browser")], cwd=folder, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        quiet_since, last_cpu = None, None
        while time.monotonic() - begin < timeout:
            time.sleep(0.05)
            if process.poll() is not None:
                sys.exit("the player ended by itself (status %d)" % process.returncode)
            rss, hwm = memory_mb(process.pid)
            if rss > max_mb:
                return None, rss, hwm
            now, cpu = time.monotonic(), cpu_seconds(process.pid)
            if last_cpu is None:
                quiet_since, quiet_cpu = now, cpu
            elif cpu - quiet_cpu > 0.02:
                quiet_since, quiet_cpu = now, cpu
            elif now - quiet_since >= 1.0:
                return quiet_since - begin, rss, hwm
            last_cpu = cpu
        sys.exit("the player was not idle within %d s" % timeout)
    finally:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    counts = [int(a) for a in sys.argv[3:]] or [1, 1000, 10000]
    max_mb = float(os.environ.get("PLAYER_BENCH_MAX_MB", "4096"))
    player = os.path.abspath(os.path.join(build, "kit/designer/app/Builder"))
    if not os.access(player, os.X_OK):
        sys.exit("no program at %s: build the target Builder first" % player)

    url = "about:blank"
    xvfb, display = start_display()
    work = tempfile.mkdtemp(prefix="player-buttons-")
    try:
        print("player start to idle, %d runs each, %s:" % (runs, "xcb on Xvfb" if xvfb else "offscreen"))
        for buttons in counts:
            seconds, rss, hwm = [], [], []
            for i in range(runs):
                run = os.path.join(work, "b%d-%d" % (buttons, i))
                folder = os.path.join(run, "browser")
                make_design(folder, buttons, url)
                shutil.copy2(player, os.path.join(folder, "Browser"))
                env = dict(os.environ, ORVEL_ROOT=os.path.join(run, "root"), HOME=os.path.join(run, "home"),
                           XDG_RUNTIME_DIR=os.path.join(run, "runtime"), QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu",
                           QTWEBENGINE_DISABLE_SANDBOX="1", **display)
                os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
                took, now_mb, peak_mb = run_once(player, folder, env, max_mb)
                if took is None:
                    print("  %6d buttons: stopped at %.0f MB resident, over the bound of %.0f MB" %
                          (buttons, now_mb, max_mb))
                    break
                seconds.append(took)
                rss.append(now_mb)
                hwm.append(peak_mb)
            else:
                print("  %6d buttons: idle after %.2f s median (min %.2f, max %.2f); resident %.0f MB, peak %.0f MB" %
                      (buttons, statistics.median(seconds), min(seconds), max(seconds), statistics.median(rss),
                       statistics.median(hwm)))
    finally:
        if xvfb:
            xvfb.terminate()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
