#!/usr/bin/env python3
"""The client's start-up under wine, as a whole process, of the winelib program (zelk.exe.so)
and of the Windows program (its package, a zip), in one run: from starting zelk.exe to its main
window shown (the log line "window shown:", written once the window is placed, shown and
focused) and to "connected" (the log line "MainWindow: connected to", written when the
session has loaded the lists of the login, made its helpers and opened the dashboard),
against the test server with the demo seed on 127.0.0.1.

Each run starts the program in a fresh program directory (no layout store) and ends it
once connected. The runs share one running Wine server, as the operator's runs do (a first
run, not counted, starts it). Besides the times seen from outside, the program's own
figures are reported: its log line "window shown" names the milliseconds since the process
was created, the session's "connect time:" the microseconds from the login panel request
to the open dashboard.

The Windows program is unzipped into each run's program directory and runs in a Wine prefix of
its own (scripts/windows_prefix.py), as the tests run it.

  startup_bench.py ZELK-PEER SEED-FILE RUNS PROGRAM [PROGRAM...]   (zelk.exe.so or the .zip)
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "scripts"))
from windows_prefix import WindowsPrefix  # noqa: E402


def start_peer(peer, seed):
    out = tempfile.NamedTemporaryFile(mode="w+", delete=False)
    process = subprocess.Popen([peer, "--port", "0", "--seed-file", seed, "--quiet"], stdout=out,
                               stderr=subprocess.DEVNULL)
    end = time.monotonic() + 20
    while time.monotonic() < end:
        with open(out.name) as f:
            for line in f:
                if line.startswith("listening on 127.0.0.1:"):
                    return process, int(line.strip().rsplit(":", 1)[1]), out.name
        time.sleep(0.02)
    raise SystemExit("startup_bench: the test server did not start")


def one_run(program, port, env):
    directory = tempfile.mkdtemp(prefix="zelk-bench-")
    try:
        if program.endswith(".zip"):
            with zipfile.ZipFile(program) as z:
                z.extractall(directory)
            exe = "zelk.exe"
        else:
            exe = "zelk.exe.so"
            shutil.copy(program, os.path.join(directory, exe))
        start = time.monotonic()
        process = subprocess.Popen(["wine", os.path.join(directory, exe), "--connect",
                                    "127.0.0.1:%d" % port, "admin", ""], cwd=directory, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, env=env)
        shown = connected = inside = dashboard = None
        for raw in process.stdout:
            line = raw.decode(errors="replace")
            now = time.monotonic() - start
            if shown is None and line.startswith("window shown:"):
                shown = now
                inside = int(line.rsplit("(", 1)[1].split()[0]) / 1000.0
            if "connect time: " in line:
                dashboard = int(line.rsplit(":", 1)[1]) / 1e6
            if line.startswith("MainWindow: connected to"):
                connected = now
                break
        process.kill()
        process.wait()
        if shown is None or connected is None:
            raise SystemExit("startup_bench: the client did not come up")
        # Wine's desktop process is busy with a killed program's windows and tray icon for
        # about a second, and a program starting meanwhile waits for it in its first window
        # call (0.5 s more to the window); an operator's start does not follow a kill that
        # closely, so each run starts once that is over.
        time.sleep(3)
        return shown, connected, inside, dashboard
    finally:
        shutil.rmtree(directory, ignore_errors=True)


def bench(program, port, runs):
    """The runs of one program: its own Wine prefix for the Windows program."""
    if not program.endswith(".zip"):
        return runs_of(program, port, runs, dict(os.environ))
    with WindowsPrefix(os.environ["WINEPREFIX"]) as prefix:
        return runs_of(program, port, runs, prefix.env())


def runs_of(program, port, runs, env):
    one_run(program, port, env)  # not counted: Wine's caches settle
    return [one_run(program, port, env) for _ in range(runs)]


def main():
    if len(sys.argv) < 5:
        raise SystemExit(__doc__)
    peer, seed = sys.argv[1:3]
    runs = int(sys.argv[3])
    server, port, peer_out = start_peer(peer, seed)
    try:
        results = [(program, bench(program, port, runs)) for program in sys.argv[4:]]
    finally:
        server.send_signal(signal.SIGTERM)
        server.wait()
        os.unlink(peer_out)
    for program, figures in results:
        kind = "the Windows program" if program.endswith(".zip") else "the winelib program"
        print("startup of zelk.exe under wine, %s, %d runs (seconds): median, min, max" % (kind, runs))
        rows = (("to the main window shown", 0), ("to \"connected\" (demo seed)", 1),
                ("process created to shown, inside", 2), ("login panel request to dashboard", 3))
        for name, index in rows:
            values = [r[index] for r in figures]
            print("  %-36s %.3f  %.3f  %.3f" % (name, statistics.median(values), min(values), max(values)))


if __name__ == "__main__":
    main()
