#!/usr/bin/python3
"""End-to-end scenarios for the real udptester binary.

Each scenario brings up its own Xvfb (display number chosen by Xvfb itself
through -displayfd), an openbox window manager and, where texts have to be
read back, a private D-Bus session with the accessibility bus. It drives the
program with real X input (xdotool), looks at its windows with xwininfo,
closes them politely through the window manager (wmctrl) and talks to its
UDP server from plain Python sockets on the loopback address.

usage: udptester_e2e.py --app BUILD/udptester [--artifacts DIR] SCENARIO
SCENARIO is one of: start, send, keyboard, second, close, closeinbox, maximise, longreply, icon, owned,
scale125, scale150, scale200, scale200small, words_ko, words_c.

Every wait is a bounded poll on a condition; the bounds are generous so that
a slow, busy two-core machine passes as well. Whatever was started is torn
down on the way out, also on failure or SIGTERM, and children are tied to
this driver's life so that not even SIGKILL of the driver leaves them behind.
"""

import argparse
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
from desktop import (STARTUP_LIMIT, STEP_LIMIT, Failure, Fatal, PrivateDesktop, check,  # noqa: E402
                     die_with_parent, log, wait_for, wait_port_free)
from title_bar import shows_whole_title, whole_title  # noqa: E402

SERVER_PORT = 9999
SCREEN = (1024, 768)
FORM_OUTER = (224, 446)
BUTTON1 = (131, 155, 75, 25)  # left, top, width, height in the client area
BOX_TITLE = "udptester"

# Memo3's initial text, "응답 내용" + CR LF, as it goes on the wire.
ANSWER = b"\xc0\xc0\xb4\xe4 \xb3\xbb\xbf\xeb\r\n"
assert ANSWER == "응답 내용\r\n".encode("cp949")
SUCCESS_PREFIX = "송신을 성공했습니다\n응답 내용 : "

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "data")
DESKTOP_ENTRY = os.path.join(DATA, "udptester.desktop")

EXIT_LIMIT = 20.0     # process exit after its window was closed

# A sanitizer build of the program is driven with the sanitizers' settings of
# the test run (and Qt's choice of event dispatcher, which the thread
# sanitizer run makes); their reports on its output fail the scenario.
SANITIZER_OPTIONS = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS", "QT_NO_GLIB")
SANITIZER_REPORT = re.compile(rb"^(==\d+==ERROR: \w+Sanitizer|WARNING: ThreadSanitizer|SUMMARY: \w+Sanitizer"
                              rb"|.*: runtime error: )", re.M)


def _terminate_on_signal(signum, _frame):
    raise SystemExit(128 + signum)


class App:
    """One running copy of the program."""

    def __init__(self, desktop, name, env=None):
        self.desktop = desktop
        self.name = name
        self.log_path = os.path.join(desktop.tmp, f"{name}.log")
        self.log_file = open(self.log_path, "wb")
        self.proc = desktop.spawn([desktop.app_path], self.log_file, env)
        self.pid = self.proc.pid
        log(f"{name}: started pid {self.pid}")

    def windows(self, title, visible_only=True):
        """X windows of this process whose title is exactly `title`."""
        cmd = ["xdotool", "search", "--all", "--pid", str(self.pid), "--name", f"^{re.escape(title)}$"]
        if visible_only:
            cmd.insert(2, "--onlyvisible")
        out = self.desktop.x(cmd, check_rc=False)
        found = []
        for line in out.split():
            wid = int(line)
            # The search is by pattern; keep only exact titles.
            if self.desktop.x(["xdotool", "getwindowname", str(wid)], check_rc=False).rstrip("\n") == title:
                found.append(wid)
        return found

    def sanitizer_report(self):
        """The first sanitizer report line in the program's output so far, or None."""
        self.log_file.flush()
        with open(self.log_path, "rb") as f:
            report = SANITIZER_REPORT.search(f.read())
        return report and report.group(0)

    def alive(self):
        if self.proc.poll() is not None:
            report = self.sanitizer_report()
            # A sanitizer that stops the program says why; name it rather than the bare exit code.
            raise Fatal(f"{self.name} ended with exit code {self.proc.returncode}"
                        + (f" after a sanitizer report: {report!r}" if report else ""))

    def wait_window(self, title, limit=STEP_LIMIT):
        def shown():
            self.alive()
            return self.windows(title)

        wins = wait_for(f'{self.name}: a visible window titled "{title}"', shown, limit)
        check(len(wins) == 1, f'{self.name}: expected one "{title}" window, found {wins}')
        return wins[0]

    def wait_exit(self, limit=EXIT_LIMIT):
        try:
            code = self.proc.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            raise Failure(f"{self.name}: still running {limit:.0f} s after its window was closed")
        report = self.sanitizer_report()
        check(not report, f"{self.name}: sanitizer report in its output: {report!r}")
        return code

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log_file.close()


class Accessibility:
    """Reads the program's texts over the accessibility bus (AT-SPI)."""

    ACC = "org.a11y.atspi.Accessible"
    PROPS = "org.freedesktop.DBus.Properties"

    def __init__(self, session_address):
        try:
            import dbus
        except ImportError:
            raise Failure("python3-dbus is missing (Debian package python3-dbus)")
        self.dbus = dbus
        session = dbus.bus.BusConnection(session_address)
        address = session.get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")
        self.address = str(address)
        self.bus = dbus.bus.BusConnection(self.address)
        self.helpers = []  # pids of the bus launcher and registry, for teardown
        for bus, name in ((session, "org.a11y.Bus"), (self.bus, "org.a11y.atspi.Registry")):
            try:
                self.helpers.append(int(self._bus_pid(bus, name)))
            except dbus.DBusException:
                pass

    def _bus_pid(self, bus, name):
        return bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus").GetConnectionUnixProcessID(
            name, dbus_interface="org.freedesktop.DBus")

    def _node(self, ref):
        return self.bus.get_object(str(ref[0]), str(ref[1]), introspect=False)

    def _children(self, ref):
        return [tuple(c) for c in self._node(ref).GetChildren(dbus_interface=self.ACC)]

    def _name(self, ref):
        return str(self._node(ref).Get(self.ACC, "Name", dbus_interface=self.PROPS))

    def _role(self, ref):
        return str(self._node(ref).GetRoleName(dbus_interface=self.ACC))

    def _extents(self, ref):
        # Screen coordinates; Qt gives the same for window-relative requests.
        return tuple(int(v) for v in self._node(ref).GetExtents(
            self.dbus.UInt32(0), dbus_interface="org.a11y.atspi.Component"))

    def _text(self, ref):
        # From the start to the end (-1) of the text.
        return str(self._node(ref).GetText(0, -1, dbus_interface="org.a11y.atspi.Text", signature="ii"))

    def _app(self, pid):
        root = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
        for ref in self._children(root):
            try:
                if int(self._bus_pid(self.bus, ref[0])) == pid:
                    return ref
            except self.dbus.DBusException:
                continue
        return None

    def _top_level(self, pid, title):
        app = self._app(pid)
        if app is None:
            return None
        for ref in self._children(app):
            if self._name(ref) == title:
                return ref
        return None

    def _read(self, what):
        # Objects come and go while the program runs; a failed read is
        # retried by the caller's poll.
        try:
            return what()
        except self.dbus.DBusException as error:
            raise Failure(f"accessibility bus: {error.get_dbus_message()}")

    STATE_FOCUSED = 12  # AtspiStateType ATSPI_STATE_FOCUSED

    def _focused(self, ref):
        words = self._node(ref).GetState(dbus_interface=self.ACC)
        return bool(int(words[self.STATE_FOCUSED // 32]) >> (self.STATE_FOCUSED % 32) & 1)

    def window(self, pid, title):
        """(role, description) of the top-level window `title`; None while it is not there."""
        def read():
            win = self._top_level(pid, title)
            if win is None:
                return None
            return self._role(win), str(self._node(win).Get(self.ACC, "Description", dbus_interface=self.PROPS))

        return self._read(read)

    def focused(self, pid, title):
        """(role, name) of every control in window `title` that has the keyboard focus; None while the window
        is not there. Plain containers (a text box's viewport, a button row) that say they have it on behalf
        of a control inside or around them are left out."""
        def take(ref):
            role = self._role(ref)
            return (role, self._name(ref)) if role not in ("filler", "panel") and self._focused(ref) else None

        return self._collect(pid, title, take)

    def labels(self, pid, title):
        """Non-empty label texts of the top-level window `title`, in order; None while it is not there."""
        objects = self.objects(pid, title)
        return None if objects is None else [name for role, name, _ in objects if role == "label" and name]

    def objects(self, pid, title):
        """(role, name, screen extents) of everything in window `title`, in tree order; None while it is not there."""
        return self._collect(pid, title, lambda ref: (self._role(ref), self._name(ref), self._extents(ref)))

    def _collect(self, pid, title, take):
        """take(object) of everything in window `title`, in tree order, where it is not None; None while the
        window is not there."""
        def read():
            win = self._top_level(pid, title)
            if win is None:
                return None
            found = []

            def walk(ref):
                for child in self._children(ref):
                    item = take(child)
                    if item is not None:
                        found.append(item)
                    walk(child)

            walk(win)
            return found

        return self._read(read)

    def listen_for_focus(self):
        """Records, from now on, every object that takes the focus, as a screen reader is told of it. A program
        tells only once someone has asked the registry for the event: this comes before the program starts.
        Menus are met this way only: they are no children of their program."""
        try:
            import dbus.mainloop.glib
            from gi.repository import GLib
        except ImportError:
            raise Failure("python3-gi is missing (Debian package python3-gi)")
        self.glib = GLib
        self.focus_seen = []
        self.events = self.dbus.bus.BusConnection(self.address, mainloop=dbus.mainloop.glib.DBusGMainLoop())

        def changed(kind, taken, *_, sender=None, path=None):
            if str(kind) == "focused" and int(taken):
                self.focus_seen.append((str(sender), str(path)))

        self.events.add_signal_receiver(changed, signal_name="StateChanged", dbus_interface="org.a11y.atspi.Event.Object",
                                        sender_keyword="sender", path_keyword="path")
        registry = self.events.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/registry")
        # No properties wanted with the event; from every program.
        registry.RegisterEvent("object:state-changed:focused", self.dbus.Array([], signature="s"), "",
                               dbus_interface="org.a11y.atspi.Registry")

    def focused_menu(self, pid):
        """(role, name) of the items of the menu whose item has last taken the focus in program pid; None while
        none has."""
        context = self.glib.MainContext.default()
        while context.iteration(False):
            pass

        def read():
            for sender, path in reversed(self.focus_seen):
                if int(self._bus_pid(self.bus, sender)) != pid:
                    continue
                menu = tuple(self.bus.get_object(sender, path, introspect=False).Get(
                    self.ACC, "Parent", dbus_interface=self.PROPS))
                if self._role(menu) in ("popup menu", "menu"):
                    return [(self._role(item), self._name(item)) for item in self._children(menu)]
            return None

        return self._read(read)

    def text_at(self, pid, title, screen_rect):
        """Text of the editable control of window `title` that covers screen_rect."""
        def read():
            win = self._top_level(pid, title)
            if win is None:
                return None
            for child in self._children(win):
                if self._role(child) == "text" and self._extents(child) == screen_rect:
                    return self._text(child)
            return None

        return self._read(read)


class Desktop(PrivateDesktop):
    """The private desktop of one scenario (with the accessibility bus where texts are read back), and the
    copies of the program it runs."""

    def __init__(self, app_path, scenario, artifacts, a11y=False, screen=SCREEN):
        super().__init__(f"e2e-{scenario}", screen, session_bus=a11y, artifacts=artifacts)
        self.app_path = app_path
        self.want_a11y = a11y
        self.apps = []
        self.a11y = None

    def spawn(self, cmd, out, extra_env=None):
        """A copy of the program: the sanitizers' settings of the test run, the accessibility bus on, and
        extra_env."""
        env = dict(self.env)
        env.update({k: os.environ[k] for k in SANITIZER_OPTIONS if k in os.environ})
        env.update(extra_env or {})
        if self.want_a11y:
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        return subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                env=env, preexec_fn=die_with_parent)

    def accessibility(self):
        if self.a11y is None:
            self.a11y = wait_for("the accessibility bus",
                                 lambda: Accessibility(self.env["DBUS_SESSION_BUS_ADDRESS"]), STARTUP_LIMIT)
        return self.a11y

    def launch(self, name="udptester", env=None):
        app = App(self, name, env)
        self.apps.append(app)
        return app

    # --- window helpers ---

    def window_info(self, wid):
        out = self.x(["xwininfo", "-id", str(wid)])

        def field(label):
            m = re.search(rf"^\s*{label}:\s*(-?\d+)", out, re.M)
            check(m, f"xwininfo of {wid} has no {label}")
            return int(m.group(1))

        return {
            "x": field("Absolute upper-left X"),
            "y": field("Absolute upper-left Y"),
            "width": field("Width"),
            "height": field("Height"),
            "border": field("Border width"),
        }

    def outer_frame(self, wid):
        """The window manager's frame around a client: its ancestor just below the root."""
        current = wid
        for _ in range(8):
            out = self.x(["xwininfo", "-tree", "-id", str(current)])
            root = int(re.search(r"Root window id: (0x[0-9a-f]+)", out).group(1), 16)
            parent = int(re.search(r"Parent window id: (0x[0-9a-f]+)", out).group(1), 16)
            if parent == root:
                return current
            current = parent
        raise Failure(f"window {wid} is nested too deeply")

    def activate(self, wid):
        self.x(["xdotool", "windowactivate", "--sync", str(wid)])

    def close(self, wid):
        # _NET_CLOSE_WINDOW to openbox, which sends WM_DELETE_WINDOW: the
        # same polite request as the frame's close button or Alt+F4.
        self.x(["wmctrl", "-i", "-c", hex(wid)])

    def gone(self, wid):
        out = self.x(["xwininfo", "-id", str(wid)], check_rc=False)
        return "IsViewable" not in out

    def confirm_box(self, app, box):
        self.activate(box)
        self.x(["xdotool", "key", "Return"])
        wait_for(f"{app.name}: the message box to close", lambda: self.gone(box))

    def click_client(self, wid, x, y):
        # One command, so that the window cannot move between aim and click.
        self.x(["xdotool", "mousemove", "--window", str(wid), str(x), str(y), "click", "1"])

    # --- teardown ---

    def before_stop(self):
        for app in reversed(self.apps):
            app.stop()

    def before_bus_stops(self):
        # The accessibility bus launcher and registry were started by the
        # session bus on demand; they go before it does.
        for pid in self.a11y.helpers if self.a11y else []:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass

    def logs(self):
        return [a.log_path for a in self.apps] + super().logs()


# --- scenarios ---

def scenario_start(desktop):
    app = desktop.launch()
    win = app.wait_window("Form1", STARTUP_LIMIT)
    check(not app.windows(BOX_TITLE), "a message box came up at start-up (is port 9999 taken?)")
    frame = desktop.outer_frame(win)
    check(frame != win, "the window has no window-manager frame")
    want = {"width": FORM_OUTER[0], "height": FORM_OUTER[1]}

    def placed():
        g = desktop.window_info(frame)
        left, top = g["x"], g["y"]
        right = SCREEN[0] - left - g["width"] - 2 * g["border"]
        bottom = SCREEN[1] - top - g["height"] - 2 * g["border"]
        g["margins"] = (left, right, top, bottom)
        sized = g["width"] + 2 * g["border"] == want["width"] and g["height"] + 2 * g["border"] == want["height"]
        centred = abs(left - right) <= 1 and abs(top - bottom) <= 1
        return (sized and centred, g)

    # The program places the window again once the frame is known, so
    # give it the chance to settle before judging.
    try:
        wait_for("the frame to be 224x446 and centred", lambda: placed()[0])
    except Failure:
        g = placed()[1]
        left, right, top, bottom = g["margins"]
        raise Failure(f"frame is {g['width']}x{g['height']} (border {g['border']}) at {g['x']},{g['y']} on a "
                      f"{SCREEN[0]}x{SCREEN[1]} screen; margins left/right {left}/{right}, top/bottom "
                      f"{top}/{bottom}; expected {want['width']}x{want['height']} centred")
    log(f"frame {placed()[1]}")
    desktop.close(win)
    check(app.wait_exit() == 0, f"exit code {app.proc.returncode}, expected 0")


def press_send_and_read_box(desktop, app, form):
    x, y, w, h = BUTTON1
    desktop.click_client(form, x + w // 2, y + h // 2)
    box = app.wait_window(BOX_TITLE)
    labels = wait_for("the message box text", lambda: desktop.accessibility().labels(app.pid, BOX_TITLE))
    check(len(labels) == 1, f"message box labels: {labels!r}")
    return box, labels[0]


def scenario_send(desktop):
    app = desktop.launch()
    form = app.wait_window("Form1", STARTUP_LIMIT)
    # The program places its window again once it is framed; click after that.
    wait_for("the window to be framed", lambda: desktop.outer_frame(form) != form)
    a11y = desktop.accessibility()

    def memo2():
        origin = desktop.window_info(form)
        return a11y.text_at(app.pid, "Form1", (origin["x"] + 8, origin["y"] + 225, 197, 89))

    check(wait_for("Memo2 to be readable", memo2, STARTUP_LIMIT) == "수신 내용\n",
          f"Memo2 starts with {memo2()!r}")

    # The button, pressed with the real mouse: the program talks to itself.
    box, text = press_send_and_read_box(desktop, app, form)
    log(f"first box: {text!r}")
    check(text.startswith(SUCCESS_PREFIX), f"message box says {text!r}, expected success")
    reply = text[len(SUCCESS_PREFIX):]
    check(reply in ("응답 내용\r\n", ""), f"reply shown as {reply!r}")
    desktop.confirm_box(app, box)
    # Its own server got the datagram and shows it.
    wait_for("Memo2 to show the sent text", lambda: memo2() == "송신 내용\n")
    if reply == "":
        # The answer came after the 100 ms wait (allowed when the server's
        # hand-off missed the one event pass); it waits in the client
        # socket and is the next press's reply.
        box, text = press_send_and_read_box(desktop, app, form)
        log(f"second box: {text!r}")
        check(text == SUCCESS_PREFIX + "응답 내용\r\n", f"second message box says {text!r}")
        desktop.confirm_box(app, box)

    # An outside client is answered from the server port.
    client = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        client.bind(("127.0.0.1", 0))

        def answers(limit):
            got = []
            while select.select([client], [], [], limit)[0]:
                data, sender = client.recvfrom(65536)
                got.append((data, sender))
                limit = 0.3  # anything else is already queued by now
            return got

        outside = "밖의 손님\r\n둘째 줄"
        client.sendto(outside.encode("cp949"), ("127.0.0.1", SERVER_PORT))
        got = answers(STEP_LIMIT)
        check(got == [(ANSWER, ("127.0.0.1", SERVER_PORT))], f"outside client got {got!r}")
        wait_for("Memo2 to show the outside text", lambda: memo2() == "밖의 손님\n둘째 줄")

        # Datagrams of 0 to 2 bytes are ignored. The server takes datagrams
        # in order, so when the answer to the 3-byte one is in, an answer to
        # any earlier one would be too.
        for short in (b"", b"a", "가".encode("cp949")):
            client.sendto(short, ("127.0.0.1", SERVER_PORT))
        client.sendto(b"xyz", ("127.0.0.1", SERVER_PORT))
        got = answers(STEP_LIMIT)
        check(got == [(ANSWER, ("127.0.0.1", SERVER_PORT))],
              f"after three short datagrams and one of 3 bytes the client got {got!r}")
        wait_for("Memo2 to show the 3-byte text", lambda: memo2() == "xyz")
    finally:
        client.close()

    desktop.close(form)
    check(app.wait_exit() == 0, f"exit code {app.proc.returncode}, expected 0")


def scenario_keyboard(desktop):
    """Tab to 송신, Enter presses it; the box opens with OK focused, tells a screen reader its text, and
    Enter closes it, the focus back on 송신."""
    app = desktop.launch()
    form = app.wait_window("Form1", STARTUP_LIMIT)
    wait_for("the window to be framed", lambda: desktop.outer_frame(form) != form)
    a11y = desktop.accessibility()
    # The window is a frame to a screen reader, as any application window.
    role = wait_for("Form1 on the accessibility bus", lambda: a11y.window(app.pid, "Form1"), STARTUP_LIMIT)[0]
    check(role == "frame", f"Form1's role is {role!r}, expected a frame")

    desktop.activate(form)
    send_focused = [("push button", "송신")]
    wait_for("the caret in Memo1", lambda: a11y.focused(app.pid, "Form1") == [("text", "송신 내용")])
    desktop.x(["xdotool", "key", "Tab", "Tab", "Tab"])
    wait_for("the focus on 송신", lambda: a11y.focused(app.pid, "Form1") == send_focused)

    desktop.x(["xdotool", "key", "Return"])
    box = app.wait_window(BOX_TITLE)
    labels = wait_for("the message box text", lambda: a11y.labels(app.pid, BOX_TITLE))
    check(len(labels) == 1 and labels[0].startswith(SUCCESS_PREFIX), f"message box labels: {labels!r}")
    role, description = a11y.window(app.pid, BOX_TITLE)
    check(role in ("dialog", "alert"), f"the box's role is {role!r}, expected a dialog or an alert")
    check(description == labels[0], f"the box describes itself as {description!r}, not as its text {labels[0]!r}")
    wait_for("the focus on OK", lambda: a11y.focused(app.pid, BOX_TITLE) == [("push button", "확인")])

    desktop.x(["xdotool", "key", "Return"])
    wait_for("the box to close on Enter", lambda: desktop.gone(box))
    wait_for("the focus back on 송신", lambda: a11y.focused(app.pid, "Form1") == send_focused)
    desktop.close(form)
    check(app.wait_exit() == 0, f"exit code {app.proc.returncode}, expected 0")


def scenario_second(desktop):
    first = desktop.launch("first")
    form1 = first.wait_window("Form1", STARTUP_LIMIT)

    second = desktop.launch("second")

    def something_shown():
        second.alive()
        return second.windows(BOX_TITLE) or second.windows("Form1")

    wait_for("the second copy to show a window", something_shown, STARTUP_LIMIT)
    check(not second.windows("Form1", visible_only=False),
          "the second copy created its Form1 window before reporting the taken port")
    box = second.wait_window(BOX_TITLE)
    labels = wait_for("the error box text", lambda: desktop.accessibility().labels(second.pid, BOX_TITLE))
    check(labels == ["서버 실행 오류"], f"the second copy's box says {labels!r}")
    check(not second.windows("Form1", visible_only=False), "a second Form1 exists while the box is open")

    desktop.confirm_box(second, box)
    form2 = second.wait_window("Form1")
    check(form2 != form1, "the second Form1 is the first one")

    desktop.close(form2)
    check(second.wait_exit() == 0, f"second copy: exit code {second.proc.returncode}, expected 0")
    check(first.proc.poll() is None, "the first copy ended with the second")
    desktop.close(form1)
    check(first.wait_exit() == 0, f"first copy: exit code {first.proc.returncode}, expected 0")


class SocketThread:
    """A UDP socket (self.sock) served by a thread (self.thread, watching self.stop_event) for one with block."""

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *_):
        self.stop_event.set()
        self.thread.join()
        self.sock.close()
        return False


class Flood(SocketThread):
    """Sends small datagrams at the server port until stopped, bounded in count and time."""

    MAX_DATAGRAMS = 10_000_000
    MAX_SECONDS = 60.0
    PAYLOADS = (b"flood datagram", b"ab", b"xyz", b"x", "홍수".encode("cp949"))

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.setblocking(False)
        self.sent = 0
        self.answers = 0
        self.stop_event = threading.Event()
        self.thread = threading.Thread(target=self._run, daemon=True)

    def _run(self):
        deadline = time.monotonic() + self.MAX_SECONDS
        target = ("127.0.0.1", SERVER_PORT)
        while not self.stop_event.is_set() and self.sent < self.MAX_DATAGRAMS and time.monotonic() < deadline:
            try:
                self.sock.sendto(self.PAYLOADS[self.sent % len(self.PAYLOADS)], target)
                self.sent += 1
            except (BlockingIOError, ConnectionRefusedError):
                # A refusal is reported once the port has closed: the
                # program is on its way out.
                select.select([], [self.sock], [], 0.01)
            try:
                while True:
                    data, _ = self.sock.recvfrom(65536)
                    if data == ANSWER:
                        self.answers += 1
            except (BlockingIOError, ConnectionRefusedError):
                pass


def scenario_close(desktop):
    app = desktop.launch()
    form = app.wait_window("Form1", STARTUP_LIMIT)
    with Flood() as flood:
        wait_for("the program to answer the flood", lambda: flood.answers >= 200)
        log(f"flooding: {flood.sent} sent, {flood.answers} answered; closing the window")
        desktop.close(form)
        started = time.monotonic()
        code = app.wait_exit()
        log(f"exited with {code} after {time.monotonic() - started:.2f} s; "
            f"{flood.sent} sent, {flood.answers} answered")
        check(flood.thread.is_alive(), "the flood ended before the program did; the close was not under load")
    check(code == 0, f"exit code {code}, expected 0")


def scenario_closeinbox(desktop):
    """A close is never lost: one taken while the box is open, and one taken during the reply wait (the
    target a socket of the test's that holds the server port and keeps quiet), each end the program, exit 0,
    with no box to confirm."""
    # While the box is open.
    app = desktop.launch("box-open")
    form = app.wait_window("Form1", STARTUP_LIMIT)
    wait_for("the window to be framed", lambda: desktop.outer_frame(form) != form)
    x, y, w, h = BUTTON1
    desktop.click_client(form, x + w // 2, y + h // 2)
    app.wait_window(BOX_TITLE)
    desktop.close(form)
    started = time.monotonic()
    code = app.wait_exit()
    log(f"closed while the box was open: exit code {code} after {1000 * (time.monotonic() - started):.0f} ms")
    check(code == 0, f"exit code {code}, expected 0")

    # During the reply wait: the close comes as soon as the datagram is in,
    # which is when the program has begun to wait for the reply.
    target = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        target.bind(("127.0.0.1", SERVER_PORT))
        app = desktop.launch("in-wait")
        box = app.wait_window(BOX_TITLE, STARTUP_LIMIT)  # 서버 실행 오류: the port is the test's
        desktop.confirm_box(app, box)
        form = app.wait_window("Form1")
        wait_for("the window to be framed", lambda: desktop.outer_frame(form) != form)
        desktop.click_client(form, x + w // 2, y + h // 2)
        check(select.select([target], [], [], STEP_LIMIT)[0], "the press sent nothing")
        payload, _ = target.recvfrom(65536)
        desktop.close(form)
        started = time.monotonic()
        code = app.wait_exit()
        log(f"closed inside the reply wait ({len(payload)} bytes sent): exit code {code} after "
            f"{1000 * (time.monotonic() - started):.0f} ms")
        check(code == 0, f"exit code {code}, expected 0")
    finally:
        target.close()


# --- window management: maximise, restore, resize, move ---

HOLD = 2.0  # how long a state the window manager set must stay put


def holds(what, probe, seconds=HOLD, interval=0.05):
    """Checks that probe() stays truthy for `seconds`; fails at the first time it is not."""
    deadline = time.monotonic() + seconds
    while True:
        value = probe()
        check(value, f"{what} did not hold (after {seconds - (deadline - time.monotonic()):.2f} s)")
        if time.monotonic() >= deadline:
            return value
        time.sleep(interval)


def work_area(desktop):
    """The screen's available area as the window manager gives it: x, y, width, height."""
    out = desktop.x(["xprop", "-root", "-notype", "_NET_WORKAREA"])
    m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
    check(m, f"no _NET_WORKAREA: {out!r}")
    return tuple(int(v) for v in m.groups())


def wm_state(desktop, wid):
    out = desktop.x(["xprop", "-id", str(wid), "-notype", "_NET_WM_STATE"], check_rc=False)
    return set(re.findall(r"_NET_WM_STATE_[A-Z_]+", out))


def frame_rect(desktop, frame):
    g = desktop.window_info(frame)
    return (g["x"], g["y"], g["width"] + 2 * g["border"], g["height"] + 2 * g["border"])


def client_rect(desktop, wid):
    """Where the inside of a window is on the screen: x, y, width, height."""
    g = desktop.window_info(wid)
    return (g["x"], g["y"], g["width"], g["height"])


def designed_place(desktop):
    area = work_area(desktop)
    return (area[0] + (area[2] - FORM_OUTER[0]) // 2, area[1] + (area[3] - FORM_OUTER[1]) // 2) + FORM_OUTER


def near(rect, want):
    # Centring may round either way by a pixel.
    return all(abs(a - b) <= 1 for a, b in zip(rect, want))


def scenario_maximise(desktop):
    app = desktop.launch()
    win = app.wait_window("Form1", STARTUP_LIMIT)
    frame = desktop.outer_frame(win)
    check(frame != win, "the window has no window-manager frame")
    designed = designed_place(desktop)
    wait_for(f"the frame to be at {designed}", lambda: near(frame_rect(desktop, frame), designed))

    # The user moves it without resizing it. The window was placed once, and that is over: it stays
    # where the user put it, also when it is activated again.
    placed = client_rect(desktop, win)
    moved = (60, 50) + placed[2:]
    check(moved[:2] != placed[:2], f"the window is already at {moved[:2]}")
    desktop.x(["wmctrl", "-i", "-r", hex(win), "-e", "0,{},{},-1,-1".format(*moved[:2])])
    client_moved = lambda: client_rect(desktop, win) == moved
    try:
        wait_for(f"the window to move to {moved[:2]}", client_moved)
    except Failure:
        raise Failure(f"moved from {placed} to {moved[:2]}: the window is at {client_rect(desktop, win)}")
    desktop.activate(win)
    try:
        holds("the place the user moved it to", client_moved)
    except Failure as failure:
        raise Failure(f"{failure}: moved to {moved}, the window went to {client_rect(desktop, win)}")
    user_place = frame_rect(desktop, frame)
    log(f"moved by the user: frame {user_place}")

    maximised = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
    area = work_area(desktop)

    def is_maximised():
        app.alive()
        return maximised <= wm_state(desktop, win) and frame_rect(desktop, frame) == area

    desktop.x(["wmctrl", "-i", "-r", hex(win), "-b", "add,maximized_vert,maximized_horz"])
    wait_for("the window to be maximised", is_maximised)
    holds("the maximised window", is_maximised)
    log(f"maximised: {frame_rect(desktop, frame)}, state {sorted(wm_state(desktop, win))}")

    desktop.x(["wmctrl", "-i", "-r", hex(win), "-b", "remove,maximized_vert,maximized_horz"])
    restored = lambda: not (maximised & wm_state(desktop, win)) and frame_rect(desktop, frame) == user_place
    wait_for(f"the window to be restored to where the user put it, {user_place}", restored)
    holds("the restored window", restored)

    # The user moves and resizes it through the window manager.
    chosen = (100, 80, 400, 500)
    desktop.x(["wmctrl", "-i", "-r", hex(win), "-e", "0," + ",".join(map(str, chosen))])
    # The window's own (static) gravity: the position is the inside's.
    client_chosen = lambda: client_rect(desktop, win) == chosen

    try:
        wait_for(f"the window to take the chosen place {chosen}", client_chosen)
    except Failure:
        g = desktop.window_info(win)
        raise Failure(f"asked for {chosen}: frame {frame_rect(desktop, frame)}, client {g['width']}x{g['height']}")
    holds("the chosen place", client_chosen)
    log(f"moved and resized by the user: frame {frame_rect(desktop, frame)}")

    # Smaller than the controls it will not go.
    desktop.x(["wmctrl", "-i", "-r", hex(win), "-e", "0,-1,-1,50,50"])
    minimum = (206, 410)  # right and bottom edges of the furthest controls
    def not_below_controls():
        g = desktop.window_info(win)
        return g["width"] >= minimum[0] and g["height"] >= minimum[1]
    wait_for("the window to answer the shrink request",
             lambda: desktop.window_info(win)["width"] < chosen[2])
    holds("the client area covering every control", not_below_controls)
    log(f"after asking for 50x50: client {desktop.window_info(win)['width']}x{desktop.window_info(win)['height']}")

    desktop.close(win)
    check(app.wait_exit() == 0, f"exit code {app.proc.returncode}, expected 0")


# --- placement at any scale ---

# Qt's scale factor, and a screen that the window fits at that scale or not.
SCALES = {
    "scale125": (1.25, (1024, 768)),
    "scale150": (1.5, (1024, 768)),
    "scale200": (2.0, (1280, 1024)),
    "scale200small": (2.0, (1024, 768)),  # 446 * 2 > 768
}
CONTROLS = (206, 410)  # right and bottom edges of the furthest controls


def frame_extents(desktop, wid):
    out = desktop.x(["xprop", "-id", str(wid), "-notype", "_NET_FRAME_EXTENTS"], check_rc=False)
    m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
    return tuple(int(v) for v in m.groups()) if m else None


def scaled_place(desktop, factor, extents):
    """Where the frame belongs at `factor`, in the screen's pixels: the designed outer size, but no taller
    or wider than the work area where the controls leave room, centred on the work area, its top-left
    corner (the title bar) never above or left of it."""
    area = work_area(desktop)
    left, right, top, bottom = extents
    place = []
    for origin, room, designed, controls, frame in ((area[0], area[2], FORM_OUTER[0], CONTROLS[0], left + right),
                                                   (area[1], area[3], FORM_OUTER[1], CONTROLS[1], top + bottom)):
        size = max(round(controls * factor) + frame, min(round(designed * factor), room))
        place.append((max(origin, origin + (room - size) // 2), size))
    return (place[0][0], place[1][0], place[0][1], place[1][1])


def scenario_scale(desktop, factor):
    app = desktop.launch(env={"QT_SCALE_FACTOR": str(factor)})
    win = app.wait_window("Form1", STARTUP_LIMIT)
    frame = desktop.outer_frame(win)
    check(frame != win, "the window has no window-manager frame")
    extents = wait_for("the frame's extents", lambda: frame_extents(desktop, win))
    want = scaled_place(desktop, factor, extents)
    slack = 2  # a logical pixel rounds to up to two of the screen's at these scales

    def placed():
        app.alive()
        return all(abs(a - b) <= slack for a, b in zip(frame_rect(desktop, frame), want))

    try:
        wait_for(f"the frame at {want} (x, y, width, height)", placed)
    except Failure:
        raise Failure(f"at scale {factor} on a {desktop.screen[0]}x{desktop.screen[1]} screen with the work area "
                      f"{work_area(desktop)} and frame extents {extents} the frame is at {frame_rect(desktop, frame)},"
                      f" not within {slack} pixels of {want}")
    got = frame_rect(desktop, frame)
    check(got[1] >= work_area(desktop)[1], f"the title bar is above the work area: frame at {got}")
    log(f"scale {factor}: frame {got}, wanted {want}")
    desktop.close(win)
    check(app.wait_exit() == 0, f"exit code {app.proc.returncode}, expected 0")


def window_icons(desktop, wid):
    """The pictures of a window's _NET_WM_ICON: {(width, height): [ARGB, ...]}."""
    # xprop stops at a few hundred kilobytes unless told otherwise; 256x256 alone is 256 KiB.
    out = desktop.x(["xprop", "-len", str(16 << 20), "-id", str(wid), "-notype", "32c", "_NET_WM_ICON"],
                    check_rc=False)
    m = re.match(r"_NET_WM_ICON = ([\d, ]+)$", out.strip())
    values = [int(v) for v in m.group(1).split(",")] if m else []
    icons = {}
    while len(values) >= 2:
        width, height = values[:2]
        icons[(width, height)] = values[2:2 + width * height]
        values = values[2 + width * height:]
    return icons


def png_argb(path):
    raw = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], capture_output=True, check=True).stdout
    return [a << 24 | r << 16 | g << 8 | b for r, g, b, a in zip(raw[0::4], raw[1::4], raw[2::4], raw[3::4])]


def icon_set():
    """Every picture of the program's icon set (data/icons/hicolor/NxN), by size, as ARGB."""
    root = os.path.join(DATA, "icons", "hicolor")
    pictures = {}
    for folder in os.listdir(root):
        m = re.fullmatch(r"(\d+)x(\d+)", folder)
        if m:
            size = (int(m.group(1)), int(m.group(2)))
            pictures[size] = png_argb(os.path.join(root, folder, "apps", "udptester.png"))
            check(len(pictures[size]) == size[0] * size[1], f"the icon in {folder} is not {folder}")
    check((32, 32) in pictures and len(pictures) > 1, f"the icon set has only {sorted(pictures)}")
    return pictures


def check_icon(desktop, wid, what, want):
    icons = wait_for(f"{what}: an icon in _NET_WM_ICON", lambda: window_icons(desktop, wid))
    check(sorted(icons) == sorted(want),
          f"{what}: _NET_WM_ICON has the sizes {sorted(icons)}, the icon set {sorted(want)}")
    for size in sorted(want):
        check(icons[size] == want[size], f"{what}: the {size[0]}x{size[1]} picture of _NET_WM_ICON is not the "
                                         "program's icon of that size")


def scenario_icon(desktop):
    want = icon_set()
    with open(DESKTOP_ENTRY, encoding="utf-8") as f:
        wm_class = re.search(r"^StartupWMClass=(.+)$", f.read(), re.M).group(1)
    app = desktop.launch()
    form = app.wait_window("Form1", STARTUP_LIMIT)
    check_icon(desktop, form, "Form1", want)
    # The launcher entry finds the running program by its WM_CLASS.
    classes = re.findall(r'"([^"]*)"', desktop.x(["xprop", "-id", str(form), "WM_CLASS"]))
    check(wm_class in classes, f"WM_CLASS is {classes}, the desktop entry expects {wm_class!r}")

    wait_for("the window to be framed", lambda: desktop.outer_frame(form) != form)
    x, y, w, h = BUTTON1
    desktop.click_client(form, x + w // 2, y + h // 2)
    box = app.wait_window(BOX_TITLE)
    check_icon(desktop, box, "the message box", want)
    desktop.confirm_box(app, box)
    desktop.close(form)
    check(app.wait_exit() == 0, f"exit code {app.proc.returncode}, expected 0")


# --- long replies: the message box stays on the screen ---

class AnsweringPeer(SocketThread):
    """A UDP peer on the program's target port that answers every datagram with `payload`."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("0.0.0.0", SERVER_PORT))
        self.payload = b""
        self.answered = 0
        self.stop_event = threading.Event()
        self.thread = threading.Thread(target=self._run, daemon=True)

    def _run(self):
        while not self.stop_event.is_set():
            if not select.select([self.sock], [], [], 0.1)[0]:
                continue
            _, sender = self.sock.recvfrom(65536)
            self.sock.sendto(self.payload, sender)
            self.answered += 1


def inside(rect, area):
    x, y, w, h = rect
    ax, ay, aw, ah = area
    return ax <= x and ay <= y and x + w <= ax + aw and y + h <= ay + ah


def scenario_longreply(desktop):
    with AnsweringPeer() as peer:
        # The peer holds the port, so the program's own server cannot start
        # and every press goes to the peer.
        app = desktop.launch()
        box = app.wait_window(BOX_TITLE, STARTUP_LIMIT)
        desktop.confirm_box(app, box)
        form = app.wait_window("Form1")
        wait_for("the window to be framed", lambda: desktop.outer_frame(form) != form)
        a11y = desktop.accessibility()

        # A screen reader tells the fields apart and passes over the rule.
        objects = wait_for("the window's controls", lambda: a11y.objects(app.pid, "Form1"), STARTUP_LIMIT)
        texts = sorted(name for role, name, _ in objects if role == "text")
        check(texts == sorted(["대상 아이피", "대상 포트", "서버 포트", "송신 내용", "수신 내용", "응답 내용"]),
              f"names of the text fields: {texts!r}")
        check([r for r, n, _ in objects if r == "separator" and not n] == ["separator"],
              f"the rule is not one unnamed separator: {objects!r}")

        area = work_area(desktop)
        for what, payload in (("8000 bytes of words", b"word " * 1600),
                              ("8192 bytes without a blank", b"x" * 8192)):
            peer.payload = payload
            box, text = press_send_and_read_box(desktop, app, form)
            check(text == SUCCESS_PREFIX + payload.decode("cp949"),
                  f"{what}: the box says {text[:80]!r}... ({len(text)} characters)")
            frame = frame_rect(desktop, desktop.outer_frame(box))
            check(inside(frame, area), f"{what}: the box's frame {frame} is not inside the available area {area}")
            buttons = [(n, e) for r, n, e in a11y.objects(app.pid, BOX_TITLE) if r == "push button"]
            check(len(buttons) == 1 and buttons[0][0] == "확인", f"{what}: buttons {buttons!r}")
            x, y, w, h = buttons[0][1]
            check(w > 0 and h > 0 and inside((x, y, w, h), frame),
                  f"{what}: the OK button at {buttons[0][1]} is not inside the box {frame}")
            log(f"{what}: box {frame}, OK at {buttons[0][1]}")
            # The real mouse on the button, in screen coordinates.
            desktop.x(["xdotool", "mousemove", "--sync", str(x + w // 2), str(y + h // 2), "click", "1"])
            wait_for(f"{what}: the box to close on OK", lambda: desktop.gone(box))

        desktop.close(form)
        check(app.wait_exit() == 0, f"exit code {app.proc.returncode}, expected 0")
    check(peer.answered == 2, f"the peer answered {peer.answered} datagrams, expected 2")


# --- boxes: their titles, and whom they belong to ---

def transient_for(desktop, wid):
    out = desktop.x(["xprop", "-id", str(wid), "-notype", "WM_TRANSIENT_FOR"], check_rc=False)
    m = re.search(r"window id # (0x[0-9a-f]+)", out)
    return int(m.group(1), 16) if m else None


def iconic(desktop, wid):
    out = desktop.x(["xprop", "-id", str(wid), "WM_STATE"], check_rc=False)
    return "window state: Iconic" in out


def scenario_owned(desktop):
    """The start-up box stands alone, a box of the form's belongs to it; each shows its whole title."""
    title = whole_title(desktop, BOX_TITLE)
    log(f"the window manager draws the title {BOX_TITLE!r} {title.width}x{title.height} pixels")
    with AnsweringPeer():
        # The peer holds the port: "서버 실행 오류" before there is a form.
        app = desktop.launch()
        box = app.wait_window(BOX_TITLE, STARTUP_LIMIT)
        check(not app.windows("Form1", visible_only=False), "Form1 exists while the start-up box is open")
        owner = transient_for(desktop, box)
        check(owner is None, f"the start-up box is transient for {owner and hex(owner)}, though it has no form")
        shows_whole_title(desktop, box, title, "the start-up box")
        # With no form to take it from, it carries the program's icon all the same.
        check_icon(desktop, box, "the start-up box", icon_set())
        desktop.confirm_box(app, box)

        form = app.wait_window("Form1")
        wait_for("the window to be framed", lambda: desktop.outer_frame(form) != form)
        x, y, w, h = BUTTON1
        desktop.click_client(form, x + w // 2, y + h // 2)
        box = app.wait_window(BOX_TITLE)
        owner = transient_for(desktop, box)
        check(owner == form, f"the box is transient for {owner and hex(owner)}, not for Form1 ({hex(form)})")
        shows_whole_title(desktop, box, title, "the box of the form")

        # Asked to minimise the box alone, the window manager minimises the two or neither. It takes
        # requests in order: once it has taken a later one, it has taken this one.
        desktop.x(["xdotool", "windowminimize", str(box)])
        desktop.x(["wmctrl", "-i", "-r", hex(box), "-b", "add,above"])
        wait_for("the window manager to take the requests", lambda: "_NET_WM_STATE_ABOVE" in wm_state(desktop, box))
        box_iconic, form_iconic = iconic(desktop, box), iconic(desktop, form)
        log(f"asked to minimise the box: box {'minimised' if box_iconic else 'shown'}, "
            f"form {'minimised' if form_iconic else 'shown'}")
        check(box_iconic == form_iconic, "the box was minimised on its own, leaving the form without it"
              if box_iconic else "the form was minimised without its box")
        if box_iconic:
            # Not --sync: the window manager may well give the focus to the modal box rather than the
            # form, and the form would never be the active window xdotool waits for.
            desktop.x(["xdotool", "windowactivate", str(form)])
            wait_for("the box back with its form", lambda: not desktop.gone(box) and not iconic(desktop, form))
        desktop.confirm_box(app, box)
        desktop.close(form)
        check(app.wait_exit() == 0, f"exit code {app.proc.returncode}, expected 0")


# --- Qt's own words, and the box's text copied ---

# What a screen reader meets in the menus, with Qt's Korean words: the item's text without its mnemonic
# mark, a tab, its keys; a separator between groups.
SEPARATOR = ("separator", "")
EDIT_MENU = [("menu item", "실행 취소(U)\tCtrl+Z"), ("menu item", "다시 실행(R)\tCtrl+Shift+Z"), SEPARATOR,
             ("menu item", "잘라내기(T)\tCtrl+X"), ("menu item", "복사(C)\tCtrl+C"),
             ("menu item", "붙여넣기(P)\tCtrl+V"), ("menu item", "삭제"), SEPARATOR,
             ("menu item", "모두 선택\tCtrl+A")]
BOX_TEXT_MENU = [("menu item", "복사(C)\tCtrl+C"), ("menu item", "모두 선택\tCtrl+A")]
LANGUAGES = {"words_ko": "ko_KR.UTF-8", "words_c": "C.UTF-8"}


def clipboard(desktop, selection="clipboard"):
    """The X selection's text (CLIPBOARD, or PRIMARY: what a middle click pastes), read by a second client;
    None while nobody holds it."""
    out = subprocess.run(["xclip", "-selection", selection, "-o", "-t", "UTF8_STRING"], env=desktop.env,
                         stdin=subprocess.DEVNULL, capture_output=True, timeout=STEP_LIMIT, preexec_fn=die_with_parent)
    return out.stdout.decode("utf-8") if out.returncode == 0 else None


def read_menu(desktop, app, what, open_menu):
    """The items of the menu open_menu() opens, met as a screen reader meets them: Down takes the focus into
    it. Esc closes it again."""
    a11y = desktop.accessibility()
    a11y.focus_seen.clear()
    open_menu()

    def down_into_menu():
        # Until the menu is up, Down goes to the control and moves its caret, which changes nothing here.
        desktop.x(["xdotool", "key", "Down"])
        return a11y.focused_menu(app.pid)

    items = wait_for(f"{what}: an item of its menu to take the focus", down_into_menu)
    desktop.x(["xdotool", "key", "Escape"])
    return items


def scenario_words(desktop, lang):
    """Under LANG=lang, Qt's words are Korean: the text boxes' menus and the box's button. The box's text
    copies with Ctrl+C while OK has the focus, and a mouse drag selects a part of it, which Ctrl+C then copies;
    OK keeps the focus and Enter closes the box."""
    a11y = desktop.accessibility()
    a11y.listen_for_focus()
    app = desktop.launch(env={"LANG": lang})
    form = app.wait_window("Form1", STARTUP_LIMIT)
    wait_for("the window to be framed", lambda: desktop.outer_frame(form) != form)
    wait_for("Form1 on the accessibility bus", lambda: a11y.window(app.pid, "Form1"), STARTUP_LIMIT)
    for name, (x, y) in (("Memo1", (60, 100)), ("Edit1", (140, 14))):
        def right_click(x=x, y=y):
            desktop.x(["xdotool", "mousemove", "--window", str(form), str(x), str(y), "click", "3"])
        items = read_menu(desktop, app, name, right_click)
        check(items == EDIT_MENU, f"{name}'s menu under LANG={lang}: {items!r}")

    check(clipboard(desktop) is None, f"the clipboard holds {clipboard(desktop)!r} before anything was copied")
    box, text = press_send_and_read_box(desktop, app, form)
    check(text.startswith(SUCCESS_PREFIX), f"message box says {text!r}, expected success")
    buttons = [n for r, n, _ in a11y.objects(app.pid, BOX_TITLE) if r == "push button"]
    check(buttons == ["확인"], f"the box's buttons under LANG={lang}: {buttons!r}")
    ok_focused = [("push button", "확인")]
    wait_for("the focus on 확인", lambda: a11y.focused(app.pid, BOX_TITLE) == ok_focused)

    # Ctrl+C with OK focused: the whole text, each line break an LF.
    whole = re.sub(r"\r\n|\r", "\n", text)
    desktop.activate(box)
    desktop.x(["xdotool", "key", "ctrl+c"])
    wait_for("Ctrl+C to copy the box's text", lambda: clipboard(desktop) == whole)

    # A drag along the first line, from its start to past its end, selects that line.
    label = [e for r, n, e in a11y.objects(app.pid, BOX_TITLE) if r == "label"]
    check(len(label) == 1, f"the box's labels: {label!r}")
    x, y, w, h = label[0]
    line = SUCCESS_PREFIX.split("\n")[0]
    row = y + 5
    desktop.x(["xdotool", "mousemove", "--sync", str(x + 1), str(row), "mousedown", "1",
               "mousemove", "--sync", str(x + w // 2), str(row), "mousemove", "--sync", str(x + w - 1), str(row),
               "mouseup", "1"])
    wait_for("the dragged-over line as the X selection", lambda: clipboard(desktop, "primary") == line)
    check(a11y.focused(app.pid, BOX_TITLE) == ok_focused, f"a drag took the focus: {a11y.focused(app.pid, BOX_TITLE)}")
    desktop.x(["xdotool", "key", "ctrl+c"])
    wait_for("Ctrl+C to copy the selected line", lambda: clipboard(desktop) == line)

    def right_click_text():
        desktop.x(["xdotool", "mousemove", "--sync", str(x + w // 2), str(row), "click", "3"])
    items = read_menu(desktop, app, "the box's text", right_click_text)
    check(items == BOX_TEXT_MENU, f"the box's text's menu under LANG={lang}: {items!r}")

    desktop.x(["xdotool", "key", "Return"])
    wait_for("the box to close on Enter", lambda: desktop.gone(box))
    desktop.close(form)
    check(app.wait_exit() == 0, f"exit code {app.proc.returncode}, expected 0")
    log(f"LANG={lang}: Korean menus and 확인; the box's text copied whole and in part")


SCENARIOS = {
    "start": (scenario_start, False),
    "send": (scenario_send, True),
    "keyboard": (scenario_keyboard, True),
    "second": (scenario_second, True),
    "close": (scenario_close, False),
    "closeinbox": (scenario_closeinbox, False),
    "maximise": (scenario_maximise, False),
    "icon": (scenario_icon, False),
    "longreply": (scenario_longreply, True),
    "owned": (scenario_owned, False),
    **{name: (lambda desktop, lang=lang: scenario_words(desktop, lang), True) for name, lang in LANGUAGES.items()},
    **{name: (lambda desktop, factor=factor: scenario_scale(desktop, factor), False)
       for name, (factor, _) in SCALES.items()},
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", required=True, help="path of the udptester binary")
    parser.add_argument("--artifacts", help="folder for a screenshot when a scenario fails")
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    args = parser.parse_args()
    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, _terminate_on_signal)

    run, a11y = SCENARIOS[args.scenario]
    screen = SCALES[args.scenario][1] if args.scenario in SCALES else SCREEN
    app_path = os.path.abspath(args.app)
    try:
        check(os.access(app_path, os.X_OK), f"{app_path} is not an executable")
        for tool in ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "wmctrl", "import", "xmessage") + (
                ("dbus-daemon",) if a11y else ()) + (("xclip",) if args.scenario in LANGUAGES else ()):
            check(shutil.which(tool), f"{tool} is not installed (scripts/setup.sh installs it)")
        # The program's server port is fixed; someone else holding it would
        # turn every scenario into the "second copy" one.
        # A manual run elsewhere on the machine may hold it for a while.
        wait_port_free(SERVER_PORT)
        with Desktop(app_path, args.scenario, args.artifacts, a11y=a11y, screen=screen) as desktop:
            run(desktop)
    except Failure as failure:
        print(f"FAILED {args.scenario}: {failure}", flush=True)
        return 1
    print(f"PASSED {args.scenario}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
