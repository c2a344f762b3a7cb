"""One run of a GUI program under the benchmark's display."""

import os
import select
import signal
import subprocess
import time


class GuiProcess:
    def __init__(self, argv, env, x11):
        self._x11 = x11
        self._started = time.monotonic()
        self._process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
        self._pidfd = os.pidfd_open(self._process.pid)
        self.window = None
        self.exit_code = None

    @property
    def pid(self):
        return self._process.pid

    def wait_shown(self, timeout=20.0):
        """Seconds from the spawn until a window of the process is mapped."""
        deadline = self._started + timeout
        while time.monotonic() < deadline:
            self.window = self._x11.shown_window(self.pid)
            if self.window:
                return time.monotonic() - self._started
            if self._process.poll() is not None:
                raise RuntimeError(f"{self._process.args[0]} exited with {self._process.returncode} before showing")
            time.sleep(0.001)
        raise RuntimeError(f"{self._process.args[0]} showed no window within {timeout} s")

    def resident_kib(self):
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        raise RuntimeError("no VmRSS")

    def close_politely(self, timeout=5.0):
        """Seconds from asking the window manager to close the window until the
        process has ended; None when it had to be killed."""
        asked = time.monotonic()
        self._x11.close_window(self.window)
        poller = select.poll()
        poller.register(self._pidfd, select.POLLIN)
        ended = bool(poller.poll(timeout * 1000))
        took = time.monotonic() - asked
        if not ended:
            self._process.send_signal(signal.SIGKILL)
        self.exit_code = self._process.wait()
        os.close(self._pidfd)
        return took if ended else None

    def kill(self):
        if self._process.poll() is None:
            self._process.kill()
            self._process.wait()
