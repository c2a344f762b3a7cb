#!/usr/bin/python3
"""Process-level benchmark: start to window shown, idle resident memory and
close to process gone of build/udptester, against Debian's packetsender as a
black-box yardstick for the first two. Needs an X display with a window
manager (scripts/bench.sh brings one) and UDP port 9999 free."""

import argparse
import os
import statistics
import sys
import tempfile
import time

from datagram_pour import DatagramPour
from gui_process import GuiProcess
from x11 import X11

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "tests", "support"))
from desktop import port_is_free, wait_port_free  # noqa: E402

SERVER_PORT = 9999
SETTLE_SECONDS = 1.0


def settled_close(program, shown):
    """Idle memory once the window has settled, then a polite close."""
    time.sleep(SETTLE_SECONDS)
    rss = program.resident_kib()
    closed = program.close_politely()
    return {"shown": shown, "rss": rss, "close": closed, "exit": program.exit_code}


def udptester_run(path, env, x11, pour=False):
    wait_port_free(SERVER_PORT)
    program = GuiProcess([path], env, x11)
    try:
        shown = program.wait_shown()
        if port_is_free(SERVER_PORT):
            raise RuntimeError("udptester did not take port 9999")
        if pour:
            time.sleep(0.5)
            flood = DatagramPour(SERVER_PORT)
            time.sleep(0.3)  # well into the flood
            closed = program.close_politely()
            flood.stop()
            return {"close_pouring": closed, "poured": flood.sent, "answered": flood.answers,
                    "exit": program.exit_code}
        return settled_close(program, shown)
    finally:
        program.kill()


def yardstick_run(env, x11):
    program = GuiProcess(["packetsender"], env, x11)
    try:
        return settled_close(program, program.wait_shown())
    finally:
        program.kill()


def median(runs, key, scale=1.0):
    values = [run[key] for run in runs if run.get(key) is not None]
    return statistics.median(values) * scale if values else float("nan")


def worst(runs, key, scale=1.0):
    values = [run[key] for run in runs]
    return float("inf") if None in values else max(values) * scale


def row(what, ours, theirs="", ratio="", goal=""):
    print(f"{what:<44} {ours:>14} {theirs:>14} {ratio:>8}  {goal}")


def at_most(ratio, limit):
    return f"<= {limit:.2f}x {'met' if ratio <= limit else 'MISSED'}"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--udptester", default="build/udptester")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--display", default=os.environ.get("DISPLAY", ""))
    args = parser.parse_args()
    if not args.display:
        sys.exit("process_bench: no X display")

    home = tempfile.TemporaryDirectory(prefix="udptester-bench-")
    runtime = os.path.join(home.name, "run")
    os.mkdir(runtime, 0o700)
    env = {k: v for k, v in os.environ.items() if not k.startswith("QT_")}
    env.update(DISPLAY=args.display, HOME=home.name, XDG_RUNTIME_DIR=runtime)
    x11 = X11(args.display)
    path = os.path.abspath(args.udptester)

    # One run of each first, so both start from a warm page cache and with
    # whatever settings files their first start writes.
    print("process_bench: warming up", file=sys.stderr)
    udptester_run(path, env, x11)
    yardstick_run(env, x11)
    ours, theirs, pouring = [], [], []
    for i in range(args.runs):
        print(f"process_bench: run {i + 1}/{args.runs}", file=sys.stderr)
        ours.append(udptester_run(path, env, x11))
        theirs.append(yardstick_run(env, x11))
        pouring.append(udptester_run(path, env, x11, pour=True))
    x11.close()
    home.cleanup()

    start_ours, start_theirs = median(ours, "shown", 1000), median(theirs, "shown", 1000)
    rss_ours, rss_theirs = median(ours, "rss", 1 / 1024), median(theirs, "rss", 1 / 1024)
    row(f"process-level (median of {args.runs})", "udptester", "packetsender", "ratio", "goal")
    row("start to window shown (ms)", f"{start_ours:.0f}", f"{start_theirs:.0f}",
        f"{start_ours / start_theirs:.3f}x", at_most(start_ours / start_theirs, 0.35))
    row("idle resident memory, VmRSS (MiB)", f"{rss_ours:.1f}", f"{rss_theirs:.1f}",
        f"{rss_ours / rss_theirs:.3f}x", at_most(rss_ours / rss_theirs, 0.35))
    idle_worst = worst(ours, "close", 1000)
    pour_worst = worst(pouring, "close_pouring", 1000)
    row("close to process gone, idle (ms)", f"{median(ours, 'close', 1000):.0f}",
        f"{median(theirs, 'close', 1000):.0f}", "", f"worst {idle_worst:.0f} ms: "
        + ("<= 100 ms met" if idle_worst <= 100 else "<= 100 ms MISSED"))
    row("close to process gone, datagrams pouring (ms)", f"{median(pouring, 'close_pouring', 1000):.0f}", "-", "",
        f"worst {pour_worst:.0f} ms: " + ("<= 100 ms met" if pour_worst <= 100 else "<= 100 ms MISSED"))
    row("  datagrams poured / answered per run", f"{median(pouring, 'poured'):.0f}",
        f"{median(pouring, 'answered'):.0f}")
    exits = sorted({run["exit"] for run in ours + pouring})
    row("  udptester exit codes", ",".join(str(code) for code in exits))


if __name__ == "__main__":
    main()
