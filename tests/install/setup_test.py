#!/usr/bin/python3
"""The set-up scripts' install step (scripts/lib.sh, install_missing) as a
user who is not root: without sudo it says in one line how to install as root
and exits 1; with sudo it installs through sudo.

usage: setup_test.py

Run as root, the step runs as the user nobody; otherwise as the caller. The
package asked for is one no system has, so that it is always missing; sudo is
a stand-in that records what it is asked to run, so nothing is installed.
"""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
LIB = os.path.normpath(os.path.join(HERE, os.pardir, os.pardir, "scripts", "lib.sh"))
# A foreign architecture no machine of the project adds.
MISSING = ["udptester-absent-package", "udptester-absent-other:mips64el"]


def tool_folder(folder, with_sudo):
    """A folder of links to every program on PATH but sudo; with_sudo adds a recording stand-in."""
    os.makedirs(folder)
    for place in os.environ.get("PATH", "/usr/bin:/bin").split(":"):
        if not os.path.isdir(place):
            continue
        for name in os.listdir(place):
            link = os.path.join(folder, name)
            if name != "sudo" and not os.path.lexists(link):
                os.symlink(os.path.join(place, name), link)
    if with_sudo:
        stub = os.path.join(folder, "sudo")
        with open(stub, "w") as f:
            f.write('#!/bin/sh\nprintf "%s\\n" "$*" >>"$SUDO_RECORD"\n')
        os.chmod(stub, 0o755)


def run_step(scratch, with_sudo):
    tools = os.path.join(scratch, "with-sudo" if with_sudo else "no-sudo")
    tool_folder(tools, with_sudo)
    record = os.path.join(scratch, "sudo-record")
    script = f". {shlex.quote(LIB)}; start_log {shlex.quote(scratch)}/log; install_missing " + \
        " ".join(MISSING) + "; echo step-returned"
    as_user = []
    if os.geteuid() == 0:
        as_user = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
    env = {"PATH": tools, "SUDO_RECORD": record, "LANG": "C.UTF-8", "HOME": scratch}
    done = subprocess.run(as_user + [os.path.join(tools, "bash"), "-euo", "pipefail", "-c", script],
                          capture_output=True, text=True, env=env, cwd=scratch, stdin=subprocess.DEVNULL)
    recorded = open(record).read().splitlines() if os.path.exists(record) else []
    return done, recorded


def main():
    scratch = tempfile.mkdtemp(prefix="udptester-setup-")
    os.chmod(scratch, 0o777)
    failures = []
    try:
        done, recorded = run_step(scratch, with_sudo=False)
        lines = (done.stdout + done.stderr).splitlines()
        if done.returncode != 1:
            failures.append(f"without sudo: exit {done.returncode}, expected 1")
        if len(lines) != 1:
            failures.append(f"without sudo: {len(lines)} lines, expected one: {lines}")
        elif not ("su -c 'dpkg --add-architecture mips64el && apt-get update && apt-get install "
                  "--no-install-recommends " + " ".join(MISSING) + "'") in lines[0]:
            failures.append(f"without sudo: the line does not say what to run as root: {lines[0]}")
        if "command not found" in done.stderr:
            failures.append(f"without sudo: {done.stderr}")

        done, recorded = run_step(scratch, with_sudo=True)
        if done.returncode != 0 or "step-returned" not in done.stdout:
            failures.append(f"with sudo: exit {done.returncode}: {done.stdout}{done.stderr}")
        installs = [r for r in recorded if " apt-get " in f" {r}" and " install " in r]
        if not (recorded[:1] == ["-v"] and len(installs) == 1 and installs[0].endswith(" ".join(MISSING))):
            failures.append(f"with sudo: sudo was asked to run {recorded}")
        if not any(r.startswith("dpkg --add-architecture mips64el") for r in recorded):
            failures.append(f"with sudo: the mips64el architecture was not added through sudo: {recorded}")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    for failure in failures:
        print(f"FAILED: {failure}", flush=True)
    if not failures:
        print("PASSED setup without root", flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
