#!/usr/bin/python3
"""A private X desktop for the tests, the benchmark and the scripts.

Xvfb on a display number of its own choosing (-displayfd), an openbox window
manager that is known to frame windows, private home and runtime folders so
that no user setting leaks in, and, where texts have to be read back, a
private D-Bus session bus. Everything it starts is tied to the life of the
process that started it and torn down on the way out, also on failure.

As a library: PrivateDesktop, and the bounded waits, checks and the UDP
port probe that the end-to-end tests share.

As a command, for shell scripts:
    desktop.py [--screen WxH] [--wait-port PORT] -- COMMAND [ARG...]
runs COMMAND on a private desktop (DISPLAY, HOME and XDG_RUNTIME_DIR set)
and exits with its exit code; with --wait-port it first waits until nothing
else holds that UDP port.
"""

import argparse
import ctypes
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

STARTUP_LIMIT = 30.0  # X or the window manager ready, a freshly started program's window
STEP_LIMIT = 10.0     # any other awaited condition
PROBE_LIMIT = 5.0     # one probe window's chance to get its frame
PORT_LIMIT = 120.0    # a fixed port held by a program outside the run
DEFAULT_SCREEN = (1024, 768)


class Failure(Exception):
    pass


class Fatal(Failure):
    """A failure that no amount of waiting can mend."""


def check(condition, message):
    if not condition:
        raise Failure(message)


def log(message):
    print(f"[{time.monotonic():10.3f}] {message}", flush=True)


def wait_for(what, probe, limit=STEP_LIMIT, interval=0.05):
    """Polls probe() until it returns something truthy; fails after limit."""
    deadline = time.monotonic() + limit
    last = None
    while True:
        try:
            last = probe()
        except Fatal:
            raise
        except Failure as error:
            last = error
        else:
            if last:
                return last
        if time.monotonic() >= deadline:
            raise Failure(f"timed out after {limit:.0f} s waiting for {what} (last seen: {last!r})")
        time.sleep(interval)


_libc = ctypes.CDLL(None, use_errno=True)
PR_SET_PDEATHSIG = 1


def die_with_parent():
    """For preexec_fn: the child is killed when the process that started it dies, even by SIGKILL."""
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def port_is_free(port):
    """Whether nothing holds the UDP port on any local address."""
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        probe.bind(("0.0.0.0", port))
        return True
    except OSError:
        return False
    finally:
        probe.close()


def wait_port_free(port, limit=PORT_LIMIT):
    wait_for(f"UDP port {port} to be free of other processes", lambda: port_is_free(port), limit, interval=0.2)


def private_env(tmp):
    """The environment of a desktop under tmp, its home and runtime folders made there."""
    def folder(rel):
        path = os.path.join(tmp, rel)
        os.makedirs(path, mode=0o700, exist_ok=True)
        return path

    return {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "LANG": "C.UTF-8",
        # Private home and runtime folders: no user settings of openbox,
        # fontconfig or the accessibility bus leak in, nothing leaks out.
        "HOME": folder("home"),
        "XDG_CONFIG_HOME": folder("home/.config"),
        "XDG_CACHE_HOME": folder("home/.cache"),
        "XDG_RUNTIME_DIR": folder("run"),
    }


def x_client(env, cmd, check_rc=True, timeout=STEP_LIMIT):
    """Runs an X client against env's display and returns its output."""
    try:
        done = subprocess.run(cmd, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=timeout, preexec_fn=die_with_parent)
    except subprocess.TimeoutExpired:
        raise Failure(f"{cmd[0]} hung: {' '.join(cmd)}")
    if check_rc and done.returncode != 0:
        raise Failure(f"{' '.join(cmd)} failed ({done.returncode}): {done.stderr.decode(errors='replace')}")
    return done.stdout.decode(errors="replace")


class PrivateDesktop:
    """Xvfb + openbox (+ a D-Bus session bus) under a temporary folder of their own."""

    def __init__(self, name, screen=DEFAULT_SCREEN, session_bus=False, artifacts=None, startup_limit=STARTUP_LIMIT):
        self.name = name
        self.startup_limit = startup_limit
        self.screen = screen
        self.want_bus = session_bus
        self.artifacts = artifacts
        self.procs = []  # (name, Popen, log path), stopped in reverse order
        self.tmp = tempfile.mkdtemp(prefix=f"udptester-{name}-")
        self.env = private_env(self.tmp)

    # --- starting things on it ---

    def start(self, name, cmd, env=None, **kwargs):
        """A process on this desktop, its output in tmp/NAME.log, stopped when the desktop goes."""
        path = os.path.join(self.tmp, f"{name}.log")
        kwargs.setdefault("stdin", subprocess.DEVNULL)
        with open(path, "ab") as out:
            proc = subprocess.Popen(cmd, stdout=kwargs.pop("stdout", out), stderr=kwargs.pop("stderr", out),
                                    env=env or self.env, preexec_fn=die_with_parent, **kwargs)
        self.procs.append((name, proc, path))
        return proc

    def x(self, cmd, check_rc=True, timeout=STEP_LIMIT):
        """Runs an X client against this display and returns its output."""
        return x_client(self.env, cmd, check_rc, timeout)

    def screenshot(self, path, rect=None):
        cmd = ["import", "-window", "root"]
        if rect:
            cmd += ["-crop", f"{rect[2]}x{rect[3]}+{rect[0]}+{rect[1]}", "+repage"]
        self.x(cmd + [path], timeout=30)

    # --- bringing it up ---

    def __enter__(self):
        try:
            self._start_display()
            self._start_window_manager()
            if self.want_bus:
                self._start_session_bus()
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        return self

    def _start_display(self):
        read_end, write_end = os.pipe()
        xvfb = self.start("xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                   f"{self.screen[0]}x{self.screen[1]}x24", "-nolisten", "tcp", "-noreset"],
                          pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + self.startup_limit
        try:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                check(left > 0 and select.select([read_end], [], [], left)[0], "Xvfb did not report a display")
                chunk = os.read(read_end, 16)
                check(chunk, f"Xvfb ended before reporting a display (exit {xvfb.poll()})")
                number += chunk
        finally:
            os.close(read_end)
        self.env["DISPLAY"] = f":{int(number)}"
        log(f"Xvfb ready on {self.env['DISPLAY']}")

    def _start_window_manager(self):
        openbox = self.start("openbox", ["openbox", "--sm-disable"])

        def managed():
            if openbox.poll() is not None:
                raise Fatal(f"openbox exited with {openbox.returncode}")
            return "window id" in self.x(["xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK"], check_rc=False)

        wait_for("openbox to manage the screen", managed, self.startup_limit)
        # openbox claims the screen before it frames windows, and a busy one
        # now and then never frames a window mapped while it starts up. A
        # desktop's window manager is long up, so wait until a probe window
        # gets its frame, replacing a probe that stays bare.
        def frames_windows():
            return "=" in self.x(["xprop", "-name", "wm-probe", "_NET_FRAME_EXTENTS"], check_rc=False)

        deadline = time.monotonic() + self.startup_limit
        while True:
            probe = self.start("wm-probe", ["xmessage", "-title", "wm-probe", "probe"])
            try:
                wait_for("openbox to frame a probe window", frames_windows, PROBE_LIMIT)
                break
            except Failure:
                if time.monotonic() > deadline:
                    raise
            finally:
                probe.kill()
                probe.wait()
                self.procs.pop()
        log("openbox running")

    def _start_session_bus(self):
        bus = self.start("dbus", ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
                                  f"--address=unix:path={self.tmp}/run/bus"])
        log_path = self.procs[-1][2]

        def address():
            if bus.poll() is not None:
                raise Fatal(f"dbus-daemon exited with {bus.returncode}")
            with open(log_path, "rb") as f:
                for line in f.read().decode(errors="replace").splitlines():
                    if line.startswith("unix:"):
                        return line.strip()
            return None

        self.env["DBUS_SESSION_BUS_ADDRESS"] = wait_for("the session bus address", address, self.startup_limit)
        log(f"session bus at {self.env['DBUS_SESSION_BUS_ADDRESS']}")

    # --- taking it down ---

    def before_stop(self):
        """What a user of the desktop stops first, before its own processes go."""

    def before_bus_stops(self):
        """What the session bus started on demand, ended before the bus itself."""

    def after_stop(self):
        """What waits for the desktop's processes to have gone, before its folder goes."""

    def logs(self):
        """Paths of the logs to show when a run fails."""
        return [path for _, _, path in self.procs]

    def __exit__(self, exc_type, exc, tb):
        failed = exc_type is not None and not issubclass(exc_type, SystemExit)
        if failed and "DISPLAY" in self.env and self.artifacts:
            try:
                os.makedirs(self.artifacts, exist_ok=True)
                shot = os.path.join(self.artifacts, f"{self.name}-failure.png")
                self.screenshot(shot)
                log(f"screen at failure: {shot}")
            except Exception as error:  # the report matters more than the picture
                log(f"no screenshot: {error}")
        try:
            self.before_stop()
        finally:
            for name, proc, _ in reversed(self.procs):
                if name == "dbus":
                    self.before_bus_stops()
                if proc.poll() is None:
                    proc.terminate()
                    try:
                        proc.wait(timeout=5)
                    except subprocess.TimeoutExpired:
                        proc.kill()
                        proc.wait()
            self.after_stop()
            if failed:
                for path in self.logs():
                    try:
                        with open(path, "rb") as f:
                            content = f.read().decode(errors="replace").strip()
                    except OSError:
                        continue
                    if content:
                        print(f"----- {os.path.basename(path)} -----\n{content}", flush=True)
                        if self.artifacts:
                            shutil.copy(path, self.artifacts)
            shutil.rmtree(self.tmp, ignore_errors=True)
        return False


def _terminate_on_signal(signum, _frame):
    raise SystemExit(128 + signum)


def main():
    parser = argparse.ArgumentParser(description="Runs a command on a private X desktop (Xvfb and openbox).")
    parser.add_argument("--screen", default="x".join(map(str, DEFAULT_SCREEN)), help="WIDTHxHEIGHT")
    parser.add_argument("--wait-port", type=int, help="first wait until nothing holds this UDP port")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command given")
    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, _terminate_on_signal)
    width, height = (int(v) for v in args.screen.split("x"))
    try:
        for tool in ("Xvfb", "openbox", "xprop", "xmessage"):
            check(shutil.which(tool), f"{tool} is not installed (scripts/setup.sh installs it)")
        if args.wait_port:
            wait_port_free(args.wait_port)
        with PrivateDesktop("desktop", (width, height)) as desktop:
            env = dict(os.environ)
            env.update(desktop.env)
            env["PATH"] = os.environ.get("PATH", env["PATH"])
            env.pop("WAYLAND_DISPLAY", None)
            env.pop("DBUS_SESSION_BUS_ADDRESS", None)
            return subprocess.run(command, env=env, preexec_fn=die_with_parent).returncode
    except Failure as failure:
        print(f"desktop.py: {failure}", file=sys.stderr, flush=True)
        return 1


if __name__ == "__main__":
    sys.exit(main())
