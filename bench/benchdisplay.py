"""The display the start-up benchmarks run their programs on: an Xvfb of their own, as a user would see
them, or the offscreen platform when asked for it or when there is no Xvfb; and a session bus of their
own, as a user's desktop has one."""
import os
import shutil
import subprocess
import time


def start_display(offscreen=False):
    """The Xvfb process (None offscreen) and the environment that points a Qt program at the display."""
    if offscreen or not shutil.which("Xvfb"):
        return None, {"QT_QPA_PLATFORM": "offscreen"}
    number = 120
    while os.path.exists("/tmp/.X11-unix/X%d" % number) or os.path.exists("/tmp/.X%d-lock" % number):
        number += 1
    xvfb = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(200):
        if os.path.exists("/tmp/.X11-unix/X%d" % number):
            break
        time.sleep(0.05)
    return xvfb, {"DISPLAY": ":%d" % number, "QT_QPA_PLATFORM": "xcb"}


def start_session_bus():
    """A session bus's process id (None when there is no dbus-daemon) and the environment that names it.

    Without a session bus Qt tries to start one when a window with a menu bar asks whether the desktop
    shows menus of its own, and waits for that to fail: a wait that no user's desktop has."""
    if not shutil.which("dbus-daemon"):
        return None, {}
    out = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                         capture_output=True, text=True)
    fields = out.stdout.split()
    if out.returncode != 0 or len(fields) < 2:
        return None, {}
    return int(fields[1]), {"DBUS_SESSION_BUS_ADDRESS": fields[0]}
