#!/usr/bin/python3
"""Long lines without a break and the Windows window, side by side in one
run (each udptester.exe under the same Wine, on one private X desktop):

- how long the answer to an 8,192-byte one-line datagram takes, sent 5 times
  a second (every one a text of its own, so Memo2 lays each one out): median
  and worst, against the 100 ms a sender's reply wait lasts;
- how many 8,192-byte one-line datagrams of a 1,000/s stream are answered;
- Memo3 set (WM_SETTEXT, from FormDriver) to one unbroken line of N
  characters: how long that message takes, which is how long the window
  thread, and the server with it, stops; and how long after it a datagram
  sent the moment it was sent is answered.

Not a test: the figures are for comparing exes in one run. Run through
scripts/bench-windows.sh --long-lines (network namespace, builds).

usage: long_line_bench.py --driver FormDriver.exe [--exe [LABEL=]PATH]... [--memo3 4000,16000] [--sender-cpu N]
"""

import argparse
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
sys.path.insert(0, HERE)
from desktop import port_is_free, wait_for  # noqa: E402
from paced_stream import PacedStream  # noqa: E402
from paced_window_bench import READY_LIMIT, SERVER_PORT, placement, row, wait_answering  # noqa: E402
from udptester_win32_e2e import Driver, Session, wine_loader  # noqa: E402

LINE = 8192


def long_line(i):
    return b"%08d" % i + b"a" * (LINE - 8)


def latencies(count, rate):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    took = []
    try:
        for i in range(count):
            started = time.monotonic()
            s.sendto(long_line(i), ("127.0.0.1", SERVER_PORT))
            if select.select([s], [], [], 5.0)[0]:
                s.recv(65536)
                took.append(1000 * (time.monotonic() - started))
            time.sleep(max(0.0, started + 1 / rate - time.monotonic()))  # the schedule, not a wait for anything
    finally:
        s.close()
    return took


def memo3_stall(driver, chars):
    """(ms the WM_SETTEXT of an unbroken line took, ms until a datagram sent with it was answered)."""
    form = wait_for("the window", lambda: next(iter(driver.forms()), None), READY_LIMIT)
    memos = [c for c in driver.ask("controls", form["hwnd"]) if c["class"].lower() == "edit" and c["style"] & 0x4]
    memo3 = memos[2]["hwnd"]
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    answered = []

    def probe():
        time.sleep(0.02)  # lets the WM_SETTEXT reach the window first; the figure is from this send on
        started = time.monotonic()
        s.sendto(b"probe", ("127.0.0.1", SERVER_PORT))
        if select.select([s], [], [], 600)[0]:
            answered.append(1000 * (time.monotonic() - started))

    t = threading.Thread(target=probe)
    started = time.monotonic()
    t.start()
    driver.settext(memo3, "b" * chars)
    took = 1000 * (time.monotonic() - started)
    t.join()
    s.close()
    return took, answered[0] if answered else float("nan")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", action="append")
    parser.add_argument("--driver", required=True)
    parser.add_argument("--memo3", default="4000,16000")
    parser.add_argument("--sender-cpu", type=int)
    parser.add_argument("--program-cpus")
    args = parser.parse_args()
    exes = []
    for given in args.exe or ["build/windows-x86_64/udptester.exe"]:
        label, _, path = given.rpartition("=")
        exes.append((label or "Win32 under Wine", os.path.abspath(path)))
    if not port_is_free(SERVER_PORT):
        sys.exit("long_line_bench: port 9999 is taken")
    sender_cpus, program_cpus = placement(args)
    os.sched_setaffinity(0, program_cpus)
    memo3 = [int(n) for n in args.memo3.split(",") if n]
    results = {}
    with Session(None) as session:
        session.boot_wine(wine_loader(exes[0][1]))
        driver = Driver(session, os.path.abspath(args.driver))
        for label, path in exes:
            print(f"long_line_bench: {label}", file=sys.stderr)
            r = results[label] = {}
            proc = session.wine(label, path)
            wait_answering()
            time.sleep(0.5)
            took = latencies(20, 5)
            r["median"], r["worst"], r["over100"] = statistics.median(took), max(took), sum(t > 100 for t in took)
            r["timeouts"] = 20 - len(took)
            time.sleep(1.0)
            stream = PacedStream(SERVER_PORT, 1000, 3000, cpus=sender_cpus, payload_of=long_line).run()
            r["stream"] = (stream.answers, stream.sent)
            for n in memo3:
                r[n] = memo3_stall(driver, n)
            proc.kill()
            proc.wait()
            wait_for("the port to be free", lambda: port_is_free(SERVER_PORT), READY_LIMIT)
    labels = [label for label, _ in exes]
    print(f"{LINE}-byte datagrams of one line without a break")
    row("", *labels)
    row("answer at 5/s, ms (median; worst)", *(f"{results[l]['median']:.1f}; {results[l]['worst']:.0f}" for l in labels))
    row("  answers over 100 ms (of 20)", *(f"{results[l]['over100'] + results[l]['timeouts']}" for l in labels))
    row("answered at 1,000/s for 3 s", *(f"{results[l]['stream'][0]}/{results[l]['stream'][1]}" for l in labels))
    for n in memo3:
        row(f"Memo3 := {n:,} chars: WM_SETTEXT, ms", *(f"{results[l][n][0]:.0f}" for l in labels))
        row("  a datagram sent with it answered, ms", *(f"{results[l][n][1]:.0f}" for l in labels))


if __name__ == "__main__":
    main()
