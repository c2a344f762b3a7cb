#!/usr/bin/python3
"""The window under a stream, side by side in one run: the Windows
udptester.exe under Wine, a bare Winsock recvfrom/sendto loop under the same
Wine (the floor: no window, no hand-off), and the Linux build/udptester (Qt),
each on the same private X desktop, each sent the same streams: 1,000/s and
10,000/s on a fixed schedule (3 s each by default, every datagram a text of
its own, so that Memo2 changes each time) and a flood (as fast as the sender
can, for as long). The sender and its answer counter run on a CPU of their
own, the programs and the Wine server on the others (--sender-cpu,
--program-cpus; by default the last CPU this runs on for the sender, the
rest for the programs).

Per program and stream: how many of the datagrams sent were answered, and
the CPU of the window thread (the process's first thread, where the window
lives; for the bare loop, its one thread), of the whole process and of the
Wine server while the stream ran, in % of one core (from
/proc/PID/task/TID/schedstat). Under the flood, with --driver: how long the
Win32 window took to answer a window message (WM_GETTEXT of Memo2, sent by
FormDriver every 50 ms) and how many different texts Memo2 showed, which it
shows only when its message loop reaches its timers: the window stays live.
Not a test: the figures are for comparing in one run.

Needs port 9999 to itself (scripts/bench-windows.sh runs it in a network
namespace of its own) and cross-built exes (the same script builds them).

usage: paced_window_bench.py [--exe [LABEL=]PATH]... [--bare PATH] [--qt PATH] [--driver PATH]
                             [--streams 1000,10000,flood] [--seconds S] [--runs N]
                             [--sender-cpu N] [--program-cpus N,N]
"""

import argparse
import glob
import os
import select
import socket
import statistics
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, os.pardir, os.pardir)
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
sys.path.insert(0, os.path.join(ROOT, "tests", "win32"))
from desktop import port_is_free, wait_for  # noqa: E402
from paced_stream import PacedStream  # noqa: E402
from udptester_win32_e2e import Driver, Session, wine_loader  # noqa: E402

SERVER_PORT = 9999
READY_LIMIT = 60.0
SETTLE = 0.5  # after the first answer, before the stream: the window has drawn itself
PROBE_EVERY = 0.05  # s between two window messages under the flood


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


def wine_servers(prefix):
    """The pids of the Wine servers of that prefix."""
    found = []
    for comm in glob.glob("/proc/[0-9]*/comm"):
        pid = comm.split("/")[2]
        try:
            with open(comm) as f:
                if not f.read().startswith("wineserver"):
                    continue
            with open(f"/proc/{pid}/environ", "rb") as f:
                if b"WINEPREFIX=" + prefix.encode() + b"\0" in f.read():
                    found.append(int(pid))
        except OSError:
            pass
    return found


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


class WindowProbe:
    """Under a flood, on the sender's CPU: Memo2's text asked for every PROBE_EVERY s through FormDriver."""

    def __init__(self, driver, proc_name, cpus):
        self.driver, self.cpus = driver, cpus
        self.form = wait_for("the window", lambda: next(iter(driver.forms()), None), READY_LIMIT)
        controls = driver.ask("controls", self.form["hwnd"])
        # Memo2 is the second text box in creation order (Unit1.ui).
        memos = [c for c in controls if c.get("class", "").lower() == "edit" and
                 c.get("style", 0) & 0x4]  # ES_MULTILINE
        self.memo2 = memos[1]["hwnd"] if len(memos) >= 2 else None
        self.latencies, self.texts = [], set()
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run)

    def start(self):
        if self.memo2:
            self._thread.start()
        return self

    def stop(self):
        self._stop.set()
        if self._thread.is_alive():
            self._thread.join()

    def _run(self):
        if self.cpus:
            os.sched_setaffinity(0, self.cpus)
        while not self._stop.wait(PROBE_EVERY):
            asked = time.monotonic()
            self.texts.add(self.driver.ask("text", self.memo2))
            self.latencies.append(time.monotonic() - asked)


def one_run(session, proc, prefix, stream_rate, seconds, sender_cpus, driver):
    wait_answering()
    time.sleep(SETTLE)
    probe = None
    if driver and stream_rate is None:
        probe = WindowProbe(driver, proc, sender_cpus)
    servers = wine_servers(prefix) if prefix else []
    started = time.monotonic()
    window0, process0 = cpu_ns(proc.pid, proc.pid), cpu_ns(proc.pid)
    server0 = sum(cpu_ns(p) for p in servers)
    if probe:
        probe.start()
    count = int(stream_rate * seconds) if stream_rate else 0
    stream = PacedStream(SERVER_PORT, stream_rate, count, cpus=sender_cpus, seconds=seconds).run()
    if probe:
        probe.stop()
    elapsed = time.monotonic() - started
    window1, process1 = cpu_ns(proc.pid, proc.pid), cpu_ns(proc.pid)
    server1 = sum(cpu_ns(p) for p in servers)
    proc.kill()
    proc.wait()
    wait_for("the port to be free", lambda: port_is_free(SERVER_PORT), READY_LIMIT)
    result = {"sent": stream.sent, "answered": stream.answers, "late": stream.late,
              "window": 100 * (window1 - window0) / 1e9 / elapsed,
              "process": 100 * (process1 - process0) / 1e9 / elapsed,
              "server": 100 * (server1 - server0) / 1e9 / elapsed if servers else None}
    if probe and probe.latencies:
        result["probe_worst_ms"] = 1000 * max(probe.latencies)
        result["probe_median_ms"] = 1000 * statistics.median(probe.latencies)
        result["memo2_texts"] = len(probe.texts)
    return result


def row(what, *cells):
    print(f"{what:<40}" + "".join(f"{c:>22}" for c in cells))


def cpu_list(text):
    return {int(c) for c in text.split(",") if c != ""}


def placement(args):
    mine = sorted(os.sched_getaffinity(0))
    sender = {args.sender_cpu} if args.sender_cpu is not None else ({mine[-1]} if len(mine) >= 2 else None)
    programs = cpu_list(args.program_cpus) if args.program_cpus else (set(mine) - (sender or set()) or set(mine))
    return sender, programs


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", action="append", help="[LABEL=]PATH of a udptester.exe (more than one: compared)")
    parser.add_argument("--bare", help="the bare Winsock loop's exe")
    parser.add_argument("--qt", default="build/udptester")
    parser.add_argument("--driver", help="FormDriver.exe, for the window's liveness under the flood")
    parser.add_argument("--streams", default="1000,10000,flood")
    parser.add_argument("--seconds", type=float, default=3)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--sender-cpu", type=int)
    parser.add_argument("--program-cpus")
    args = parser.parse_args()
    programs = []  # (label, kind, path)
    for given in args.exe or ["build/windows-x86_64/udptester.exe"]:
        label, _, path = given.rpartition("=")
        programs.append((label or "Win32 under Wine", "wine", os.path.abspath(path)))
    if args.bare:
        programs.append(("bare Winsock loop", "wine", os.path.abspath(args.bare)))
    programs.append(("Qt (build/udptester)", "qt", os.path.abspath(args.qt)))
    streams = [None if s == "flood" else float(s) for s in args.streams.split(",")]
    if not port_is_free(SERVER_PORT):
        sys.exit("paced_window_bench: port 9999 is taken")
    sender_cpus, program_cpus = placement(args)
    # The programs and the Wine server inherit this; the sender's threads pin themselves.
    os.sched_setaffinity(0, program_cpus)

    results = {(label, s): [] for label, _, _ in programs for s in streams}
    with Session(None) as session:
        session.boot_wine(wine_loader(programs[0][2]))
        prefix = session.env["WINEPREFIX"]
        qt_env = dict(session.env, QT_QPA_PLATFORM="xcb")
        driver = Driver(session, os.path.abspath(args.driver)) if args.driver else None
        for run in range(args.runs):
            for s in streams:
                for index, (label, kind, path) in enumerate(programs):
                    name = f"{index}-{run}-{s or 'flood'}"
                    print(f"paced_window_bench: {label}, {s or 'flood'}, run {run + 1}/{args.runs}", file=sys.stderr)
                    if kind == "wine":
                        # Each under its own architecture's loader: wine hands an exe of the
                        # other one to a child process, and the CPU measured would be the
                        # launcher's, which only waits.
                        proc = session.start(name, [wine_loader(path), path])
                        probe_driver = driver if path != os.path.abspath(args.bare or "") else None
                        results[(label, s)].append(
                            one_run(session, proc, prefix, s, args.seconds, sender_cpus, probe_driver))
                    else:
                        proc = session.start(name, [path], env=qt_env)
                        results[(label, s)].append(one_run(session, proc, None, s, args.seconds, sender_cpus, None))

    labels = [label for label, _, _ in programs]
    print(f"streams of {args.seconds:g} s, {args.runs} runs (median; worst); sender on CPU "
          f"{','.join(map(str, sorted(sender_cpus or [])))}, programs and Wine server on "
          f"{','.join(map(str, sorted(program_cpus)))}")
    bare = "bare Winsock loop" if args.bare else None
    for s in streams:
        print()
        print(f"{'flood' if s is None else f'{s:,.0f} datagrams/s'}")
        row("", *labels)
        cells = [results[(label, s)] for label in labels]
        row("answered / sent", *(
            f"{statistics.median(r['answered'] for r in runs):.0f}/{statistics.median(r['sent'] for r in runs):.0f}"
            for runs in cells))
        row("  answered, worst run", *(
            f"{min(100 * r['answered'] / r['sent'] for r in runs if r['sent']):.2f} %" for runs in cells))
        row("window thread CPU, % of a core", *(
            f"{statistics.median(r['window'] for r in runs):.1f}; {max(r['window'] for r in runs):.1f}"
            for runs in cells))
        row("whole process CPU, % of a core", *(
            f"{statistics.median(r['process'] for r in runs):.1f}; {max(r['process'] for r in runs):.1f}"
            for runs in cells))
        row("Wine server CPU, % of a core", *(
            "-" if runs[0]["server"] is None else
            f"{statistics.median(r['server'] for r in runs):.1f}; {max(r['server'] for r in runs):.1f}"
            for runs in cells))
        if s is not None:
            row("  datagrams sent late (> 16 ms)", *(f"{max(r['late'] for r in runs)}" for runs in cells))
        if bare:
            base = statistics.median(r["window"] for r in results[(bare, s)])
            row("window thread CPU against the bare loop", *(
                f"{statistics.median(r['window'] for r in runs) / base:.2f}x" if base else "-" for runs in cells))
        if s is None and any("probe_worst_ms" in r for runs in cells for r in runs):
            row("window message answered, ms (med; worst)", *(
                f"{statistics.median(r['probe_median_ms'] for r in runs):.1f}; "
                f"{max(r['probe_worst_ms'] for r in runs):.0f}" if all("probe_worst_ms" in r for r in runs) else "-"
                for runs in cells))
            row("  Memo2 texts seen (fewest in a run)", *(
                f"{min(r['memo2_texts'] for r in runs)}" if all("memo2_texts" in r for r in runs) else "-"
                for runs in cells))


if __name__ == "__main__":
    main()
