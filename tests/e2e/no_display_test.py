#!/usr/bin/python3
"""The real program started without a display.

usage: no_display_test.py --app BUILD/udptester --qtpaths QTPATHS

With an empty environment (no DISPLAY, no WAYLAND_DISPLAY), and with
QT_QPA_PLATFORM naming a platform that needs one of them, the program prints
one line saying that there is no display and exits 1, where Qt alone would
abort with a core dump. With QT_QPA_PLATFORM=offscreen, which needs no
display, it starts as usual: its server answers on port 9999. So it does
where Qt's Korean words are missing (a copy of it beside a qt.conf that
gives Qt an empty translations folder), and says nothing about them.
"""

import argparse
import os
import shutil
import socket
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
from desktop import STARTUP_LIMIT, STEP_LIMIT, Failure, check, die_with_parent, log, wait_for  # noqa: E402

SERVER_PORT = 9999
# Memo3's initial text, "응답 내용" + CR LF, as it goes on the wire.
ANSWER = "응답 내용\r\n".encode("cp949")

# The sanitizer builds' settings pass through, so that the empty environment
# keeps their suppressions; none of them names a display.
SANITIZER_OPTIONS = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS", "QT_NO_GLIB")

WITHOUT_DISPLAY = (
    {},
    {"QT_QPA_PLATFORM": "xcb"},
    {"QT_QPA_PLATFORM": "wayland"},
    {"QT_QPA_PLATFORM": "wayland;xcb"},
)


def bare_env(extra):
    env = {k: os.environ[k] for k in SANITIZER_OPTIONS if k in os.environ}
    env.update(extra)
    return env


def refuses_without_display(app, extra):
    done = subprocess.run([app], env=bare_env(extra), capture_output=True, timeout=STARTUP_LIMIT,
                          stdin=subprocess.DEVNULL, preexec_fn=die_with_parent)
    lines = done.stderr.decode("utf-8", "replace").splitlines()
    check(done.returncode == 1, f"environment {extra}: exit code {done.returncode}, expected 1; stderr {lines}")
    check(len(lines) == 1 and "no display" in lines[0] and "DISPLAY" in lines[0],
          f"environment {extra}: stderr {lines}, expected the one line about the missing display")
    check(not done.stdout, f"environment {extra}: stdout {done.stdout!r}")
    log(f"environment {extra}: exit 1, {lines[0]!r}")


def answers(peer):
    """Sends one datagram to the server port; the answer, or None within a step."""
    peer.sendto("송신 내용\r\n".encode("cp949"), ("127.0.0.1", SERVER_PORT))
    try:
        return peer.recv(8192)
    except socket.timeout:
        return None


def starts_offscreen(app, what="QT_QPA_PLATFORM=offscreen", extra=None):
    """Starts it offscreen until its server answers; what it printed meanwhile."""
    with tempfile.TemporaryFile() as output, socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as peer, \
            tempfile.TemporaryDirectory() as runtime:
        # A runtime folder of its own, so that Qt has no cause to warn about it.
        env = bare_env({"QT_QPA_PLATFORM": "offscreen", "XDG_RUNTIME_DIR": runtime, **(extra or {})})
        proc = subprocess.Popen([app], env=env, stdin=subprocess.DEVNULL,
                                stdout=output, stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        try:
            peer.bind(("127.0.0.1", 0))
            peer.settimeout(0.2)

            # Until the window is made, nothing listens and nothing answers.
            def answered():
                return "exited" if proc.poll() is not None else answers(peer)

            answer = wait_for(f"{what}: the program's answer on port 9999", answered, limit=STARTUP_LIMIT)
            output.seek(0)
            if answer == "exited":
                raise Failure(f"{what}: exited {proc.returncode}: {output.read()!r}")
            check(answer == ANSWER, f"{what}: answer {answer!r}, expected {ANSWER!r}")
            log(f"{what}: started, its server answers")
            return output.read()
        finally:
            proc.terminate()
            proc.wait(STEP_LIMIT)


def starts_without_korean_words(app, qtpaths):
    plugins = subprocess.run([qtpaths, "--query", "QT_INSTALL_PLUGINS"], capture_output=True, text=True,
                             check=True).stdout.strip()
    with tempfile.TemporaryDirectory() as folder:
        copy = os.path.join(folder, os.path.basename(app))
        shutil.copy2(app, copy)
        empty = os.path.join(folder, "empty")
        os.mkdir(empty)

        def qt_conf(plugin_folder):
            with open(os.path.join(folder, "qt.conf"), "w") as f:
                f.write(f"[Paths]\nPlugins = {plugin_folder}\nTranslations = {empty}\n")

        # The copy reads the qt.conf beside it: given no plugins, it has no platform to start on.
        qt_conf(empty)
        done = subprocess.run([copy], env=bare_env({"QT_QPA_PLATFORM": "offscreen"}), capture_output=True,
                              timeout=STARTUP_LIMIT, stdin=subprocess.DEVNULL, preexec_fn=die_with_parent)
        check(done.returncode != 0 and b"offscreen" in done.stderr,
              f"a copy whose qt.conf names no plugins started: {done.returncode}, {done.stderr!r}")
        qt_conf(plugins)
        said = starts_offscreen(copy, "without Qt's Korean words")
        check(said == b"", f"without Qt's Korean words it said {said!r}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", required=True)
    parser.add_argument("--qtpaths", required=True, help="Qt's qtpaths, which tells where Qt's plugins are")
    args = parser.parse_args()
    try:
        for extra in WITHOUT_DISPLAY:
            refuses_without_display(args.app, extra)
        starts_offscreen(args.app)
        starts_without_korean_words(args.app, args.qtpaths)
    except Failure as failure:
        print(f"FAILED: {failure}", flush=True)
        return 1
    print("PASSED", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
