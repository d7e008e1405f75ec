"""The display the start-up benchmarks run their programs on: an Xvfb of their own, as a user would see
them, or the offscreen platform when asked for it or when there is no Xvfb."""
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
