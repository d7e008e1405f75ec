#!/usr/bin/env python3
"""Start-up of vl and of the mail client against a bare Qt main window, interleaved.

Each round starts the bare window (bench_bare_window), the furnished window (bench_furnished_window: a
QMainWindow with vl's menus, toolbar pictures, tree and status bar in plain Qt), vl and lumora once each, in
an order that turns from round to round, and measures for each: the time from starting the process to its
start-up mark (the first pass of its event loop after the main window was shown; see
platform/StartUpMarker.h), and its peak memory (VmHWM) at that moment. vl starts from a copy of a
per-user root as one earlier start left it (past its first run, with the data files that a user's first
start copies into the root in place), as a user starts it; the mail client from a program folder whose In
holds 100,000 emails, and from one whose In is empty (both written once by bench_lumora_startup).
Every figure a round gives is divided by the bare window's of the same round; the medians of those
ratios are the result. vl's are also divided by the furnished window's: what vl's own code adds.

The programs run on an Xvfb of their own, as a user would see them (offscreen with --offscreen, or
when there is no Xvfb), with a session bus of their own, as on a user's desktop.

    bench/startup.py [--offscreen] [build folder] [rounds]      (defaults: build, 10)
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from benchdisplay import start_display, start_session_bus

PROGRAMS = ("bare window", "furnished window", "vl", "lumora", "lumora, empty In")


def user_env(root, display):
    """A per-user environment of its own under `root`."""
    env = dict(os.environ, ORVEL_ROOT=os.path.join(root, "root"), HOME=os.path.join(root, "home"),
               XDG_CONFIG_HOME=os.path.join(root, "home/.config"),
               XDG_DATA_HOME=os.path.join(root, "home/.local/share"),
               XDG_CACHE_HOME=os.path.join(root, "home/.cache"), XDG_RUNTIME_DIR=os.path.join(root, "runtime"),
               **display)
    for key in ("ORVEL_ROOT", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
        os.makedirs(env[key], exist_ok=True)
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    return env


def vl_root(root, display):
    """A fresh root for vl past its first run, with engine data in place so that no download window opens."""
    env = user_env(root, display)
    registry = os.path.join(env["ORVEL_ROOT"], "registry")
    windows = os.path.join(env["ORVEL_ROOT"], "windows")
    os.makedirs(registry)
    os.makedirs(windows)
    with open(os.path.join(registry, "HKEY_CURRENT_USER.txt"), "wb") as f:
        f.write(b'Orvel registry store 1\r\n\r\n[Software\\Korrindale\\Orvel Submission V7\\Version]\r\n'
                b'"FirstRunDone"=sz:"1"\r\n')
    with open(os.path.join(windows, "catovs.dat"), "wb") as f:
        f.write(b"[General For All Links]\r\nArts=1\r\n")
    with open(os.path.join(windows, "vl2eng5.dat"), "wb") as f:
        f.write(b"Name=A,Category=G\r\n")
    return env


def peak_memory_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def vl_root_started(template, run, display):
    """A copy of `template`, a root that one start of vl has filled, without that start's runtime folder."""
    shutil.copytree(template, run, ignore=shutil.ignore_patterns("runtime"))
    return user_env(run, display)


def run_once(command, env, marker):
    """Seconds from the start to the mark, and the peak memory in MB at the mark."""
    if os.path.exists(marker):
        os.remove(marker)
    env = dict(env, ORVEL_STARTUP_MARKER=marker)
    begin = time.time_ns()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    deadline = time.monotonic() + 60
    mark = None
    while mark is None:
        if os.path.exists(marker):
            with open(marker) as f:
                text = f.read().strip()
            if text:
                mark = int(text)
                break
        if process.poll() is not None or time.monotonic() > deadline:
            process.kill()
            _, errors = process.communicate()
            sys.exit("%s did not finish starting; its output:\n%s" % (command[0], errors.decode(errors="replace")))
        time.sleep(0.002)
    memory = peak_memory_kb(process.pid) / 1024
    process.kill()
    process.communicate()
    # The display server and the system tidy up after the killed program for a while: the next start
    # would pay for it.
    time.sleep(0.3)
    return (mark - begin) / 1e9, memory


def main():
    args = sys.argv[1:]
    offscreen = "--offscreen" in args
    args = [a for a in args if a != "--offscreen"]
    build = os.path.abspath(args[0] if args else "build")
    rounds = int(args[1]) if len(args) > 1 else 10
    commands = {
        "bare window": os.path.join(build, "bench/bench_bare_window"),
        "furnished window": os.path.join(build, "bench/bench_furnished_window"),
        "vl": os.path.join(build, "vl/app/vl"),
        "lumora": os.path.join(build, "lumora/windows/lumora"),
    }
    commands["lumora, empty In"] = commands["lumora"]
    writer = os.path.join(build, "bench/bench_lumora_startup")
    for program in list(commands.values()) + [writer]:
        if not os.access(program, os.X_OK):
            sys.exit("no program at %s: build the targets bench_bare_window, bench_furnished_window, vl, lumora and "
                     "bench_lumora_startup" % program)

    xvfb, display = start_display(offscreen)
    bus, bus_env = start_session_bus()
    display = dict(display, **bus_env)
    work = tempfile.mkdtemp(prefix="orvel-startup-")
    try:
        mail = user_env(os.path.join(work, "mail"), display)
        subprocess.run([writer, "--write-folder"], env=dict(mail, QT_QPA_PLATFORM="offscreen"), check=True)
        empty_mail = user_env(os.path.join(work, "empty-mail"), display)
        subprocess.run([writer, "--write-folder", "0"], env=dict(empty_mail, QT_QPA_PLATFORM="offscreen"),
                       check=True)
        vl_template = os.path.join(work, "vl")
        run_once([commands["vl"]], vl_root(vl_template, display), os.path.join(work, "mark"))
        times = {name: [] for name in PROGRAMS}
        memory = {name: [] for name in PROGRAMS}
        for i in range(rounds):
            order = PROGRAMS if i % 2 == 0 else tuple(reversed(PROGRAMS))
            for name in order:
                run = os.path.join(work, "run%d-%s" % (i, name.replace(" ", "-")))
                if name == "vl":
                    env = vl_root_started(vl_template, run, display)
                elif name.startswith("lumora"):
                    # The same program folder every time; a runtime folder of its own, so that no
                    # single-instance channel of an ended run is left over.
                    env = dict(mail if name == "lumora" else empty_mail, XDG_RUNTIME_DIR=os.path.join(run, "runtime"))
                    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
                else:
                    env = user_env(run, display)
                seconds, megabytes = run_once([commands[name]], env, os.path.join(work, "mark"))
                times[name].append(seconds)
                memory[name].append(megabytes)

        print("start to main window shown, %d interleaved rounds, %s:" % (rounds, "xcb on Xvfb" if xvfb
                                                                            else "offscreen"))
        for name in PROGRAMS:
            print("  %-16s time median %6.1f ms (min %6.1f, max %6.1f)   peak memory median %6.1f MB" % (
                name, statistics.median(times[name]) * 1000, min(times[name]) * 1000, max(times[name]) * 1000,
                statistics.median(memory[name])))
        for name in PROGRAMS[1:]:
            time_ratios = [t / b for t, b in zip(times[name], times["bare window"])]
            memory_ratios = [m / b for m, b in zip(memory[name], memory["bare window"])]
            print("  %s / bare window: time %s, median %.2f; memory median %.2f%s" % (
                name, " ".join("%.2f" % r for r in time_ratios), statistics.median(time_ratios),
                statistics.median(memory_ratios), "" if name == "furnished window" else " (goal: both within 2)"))
        time_ratios = [t / b for t, b in zip(times["vl"], times["furnished window"])]
        memory_ratios = [m / b for m, b in zip(memory["vl"], memory["furnished window"])]
        print("  vl / furnished window: time median %.2f; memory median %.2f" % (
            statistics.median(time_ratios), statistics.median(memory_ratios)))
    finally:
        if xvfb:
            xvfb.terminate()
        if bus:
            os.kill(bus, signal.SIGTERM)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
