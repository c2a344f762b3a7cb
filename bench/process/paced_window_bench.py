#!/usr/bin/python3
"""The window under a paced stream, side by side: the Windows udptester.exe
under Wine and the Linux build/udptester (Qt), each on the same private X
desktop, each sent the same stream of datagrams at a fixed rate (1,000/s for
10 s by default, every datagram a text of its own, so that Memo2 changes
each time). Per program: how many of the datagrams sent were answered, and
the CPU the window thread (the process's first thread, where the window
lives) and the whole process used while the stream ran, in % of one core
(from /proc/PID/task/TID/schedstat). Not a test: the figures are for
comparing the two windows in one run.

Needs port 9999 to itself (scripts/bench-windows.sh runs it in a network
namespace of its own) and a cross-built exe (the same script builds it).

usage: paced_window_bench.py [--exe [LABEL=]PATH]... [--qt PATH] [--rate N] [--seconds S] [--runs N]
"""

import argparse
import glob
import os
import select
import socket
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, os.pardir, os.pardir)
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
sys.path.insert(0, os.path.join(ROOT, "tests", "win32"))
from desktop import port_is_free, wait_for  # noqa: E402
from paced_stream import PacedStream  # noqa: E402
from udptester_win32_e2e import Session, wine_loader  # noqa: E402

SERVER_PORT = 9999
READY_LIMIT = 60.0
SETTLE = 0.5  # after the first answer, before the stream: the window has drawn itself


def cpu_ns(pid, tid=None):
    """CPU time of one thread, or of every thread of the process, in ns."""
    tasks = [f"/proc/{pid}/task/{tid}"] if tid else glob.glob(f"/proc/{pid}/task/*")
    total = 0
    for task in tasks:
        try:
            with open(f"{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended meanwhile
    return total


def wait_answering():
    """Until the server port answers a datagram."""
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    probe.bind(("127.0.0.1", 0))

    def answered():
        probe.sendto(b"probe", ("127.0.0.1", SERVER_PORT))
        return bool(select.select([probe], [], [], 0.2)[0])

    try:
        wait_for("the program to answer", answered, READY_LIMIT)
    finally:
        probe.close()


def one_run(proc, rate, seconds):
    wait_answering()
    time.sleep(SETTLE)
    started = time.monotonic()
    window0, process0 = cpu_ns(proc.pid, proc.pid), cpu_ns(proc.pid)
    stream = PacedStream(SERVER_PORT, rate, int(rate * seconds)).run()
    elapsed = time.monotonic() - started
    window1, process1 = cpu_ns(proc.pid, proc.pid), cpu_ns(proc.pid)
    proc.kill()
    proc.wait()
    wait_for("the port to be free", lambda: port_is_free(SERVER_PORT), READY_LIMIT)
    return {"sent": stream.sent, "answered": stream.answers, "late": stream.late,
            "window": 100 * (window1 - window0) / 1e9 / elapsed,
            "process": 100 * (process1 - process0) / 1e9 / elapsed}


def row(what, *cells):
    print(f"{what:<36}" + "".join(f"{c:>22}" for c in cells))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", action="append", help="[LABEL=]PATH of a udptester.exe (more than one: compared)")
    parser.add_argument("--qt", default="build/udptester")
    parser.add_argument("--rate", type=float, default=1000)
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    exes = []
    for given in args.exe or ["build/windows-x86_64/udptester.exe"]:
        label, _, path = given.rpartition("=")
        exes.append((label or "Win32 under Wine", os.path.abspath(path)))
    qt = os.path.abspath(args.qt)
    if not port_is_free(SERVER_PORT):
        sys.exit("paced_window_bench: port 9999 is taken")

    results = {label: [] for label, _ in exes}
    results["Qt (build/udptester)"] = []  # on the same X desktop
    with Session(None) as session:
        session.boot_wine(wine_loader(exes[0][1]))
        qt_env = dict(session.env, QT_QPA_PLATFORM="xcb")
        for run in range(args.runs):
            for label, path in exes:
                print(f"paced_window_bench: {label}, run {run + 1}/{args.runs}", file=sys.stderr)
                results[label].append(one_run(session.wine(f"exe-{run}", path), args.rate, args.seconds))
            print(f"paced_window_bench: Qt, run {run + 1}/{args.runs}", file=sys.stderr)
            results["Qt (build/udptester)"].append(
                one_run(session.start(f"qt-{run}", [qt], env=qt_env), args.rate, args.seconds))

    labels = list(results)
    print(f"paced {args.rate:.0f} datagrams/s for {args.seconds:g} s, {args.runs} runs (median; worst)")
    row("", *labels)
    row("answered / sent", *(
        f"{statistics.median(r['answered'] for r in runs):.0f}/{runs[0]['sent']}" for runs in results.values()))
    row("  fewest answered in a run", *(f"{min(r['answered'] for r in runs)}" for runs in results.values()))
    row("window thread CPU, % of a core", *(
        f"{statistics.median(r['window'] for r in runs):.1f}; {max(r['window'] for r in runs):.1f}"
        for runs in results.values()))
    row("whole process CPU, % of a core", *(
        f"{statistics.median(r['process'] for r in runs):.1f}; {max(r['process'] for r in runs):.1f}"
        for runs in results.values()))
    row("  datagrams sent late (> 16 ms)", *(f"{max(r['late'] for r in runs)}" for runs in results.values()))
    base = statistics.median(r["window"] for r in results["Qt (build/udptester)"])
    row("window thread CPU against Qt's", *(
        f"{statistics.median(r['window'] for r in runs) / base:.2f}x" if base else "-" for runs in results.values()))


if __name__ == "__main__":
    main()
