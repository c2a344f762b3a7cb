#!/usr/bin/python3
"""End to end: the Windows udptester.exe under Wine.

Brings up its own Xvfb, openbox and Wine prefix (with Wine's font
replacements mapping Gulim and GulimChe to NanumGothicCoding and a
FontLink\\SystemLink entry for the dialog font, so that Hangul in message
boxes is not drawn as boxes), starts the program, and drives it from outside
with FormDriver.exe (window messages, as a user's tools would) and with
datagrams from plain Python sockets on the loopback address:

- the program file: icon, version and manifest; the common controls it loads;
- the window: caption, outer size and centring, frame, icon, every control's
  class, place, text and tab order as Unit1.ui gives them, the focus on
  Memo1, Tab walking the tab order without typing into the text boxes or
  selecting their text, Ctrl+A (the keys, and the character 0x01 alone)
  selecting all, Enter a line break in a text box, resizing moving nothing;
- "송신": the message box (title, text, no icon, one OK, room for its title)
  with the self-exchange's own answer, and the received text in Memo2; an
  8,000-character reply: Enter on "송신", the box the form's, within the work
  area with OK in view and the text scrolling, answering datagrams while
  open, closed by Enter and by Esc, the focus back on "송신";
- the server: answers from port 9999 with Memo3's CP949 bytes, short
  datagrams ignored, text up to the first zero byte, an edited, typed or
  pasted Memo3 answered next (pasted bare LF as CR LF), a bare LF shown as a
  line break, every datagram of a paced stream answered and Memo2 ending on
  the last;
- a second copy: "서버 실행 오류" before its window, with the program's icon,
  then its window, whose send still works, an 8 KB line without a break
  answered within its reply wait;
- with the port held by the test: a text pasted into Memo1 with bare LF goes
  out with CR LF;
- closing: each process ends with exit code 0, the first one while datagrams
  pour in, the second while its box is open, a third inside the reply wait.
With --dpi: the window and a box at 96 and at that DPI, everything scaled.

usage: udptester_win32_e2e.py --app udptester.exe --driver formdriver.exe
       --form Unit1.ui [--artifacts DIR] [--screenshot PNG] [--dpi DPI]
   or: udptester_win32_e2e.py --tests toolkit_win32_test.exe [--artifacts DIR] [--locale en|ko]
       [--no-font-replacements] [--filter GTEST_FILTER]
       (a test program that makes windows, run on the same desktop; Wine
       makes no top-level window without one)

The Wine loader (64- or 32-bit) is chosen from the program's PE header. Run
it in a network namespace of its own where port 9999 may be taken by the
program; every wait is a bounded poll on a condition.
"""

import argparse
import json
import os
import re
import select
import socket
import struct
import subprocess
import sys
import threading
import time

# The Linux end-to-end test's failure, logging, bounded wait and X desktop,
# and the generator's reading of the form, which the window is made from.
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "src", "win32"))
from FormLayoutFromUi import read_form  # noqa: E402
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from desktop import STEP_LIMIT, Failure, PrivateDesktop, check, log, wait_for  # noqa: E402
from paced_stream import PacedStream  # noqa: E402
from udptester_e2e import Flood  # noqa: E402

SERVER_PORT = 9999
SCREEN = (1024, 768)
BOX_TITLE = "udptester"
ANSWER = "응답 내용\r\n".encode("cp949")
assert ANSWER.hex() == "c0c0b4e420b3bbbfeb0d0a"
SELF_EXCHANGE = "송신을 성공했습니다\n응답 내용 : 응답 내용\r\n"
SERVER_ERROR = "서버 실행 오류"
VERSION = "1.0"  # the project's version, as the version resource gives it
IDOK = 1
WS_THICKFRAME = 0x00040000
WS_TABSTOP = 0x00010000
ES_MULTILINE, ES_AUTOHSCROLL, ES_WANTRETURN, ES_AUTOVSCROLL = 0x4, 0x80, 0x1000, 0x40
WS_VSCROLL, WS_HSCROLL = 0x00200000, 0x00100000
SS_SUNKEN = 0x1000
CLASSES = {"QLabel": "Static", "QLineEdit": "Edit", "QPlainTextEdit": "Edit", "QPushButton": "Button",
           "QFrame": "Static"}

# The systems the program says it was made for, Windows 7 to 11 (10 and 11 share one).
SUPPORTED_OS = {"7": "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "8": "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                "8.1": "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "10": "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}

STARTUP_LIMIT = 60.0
TESTS_LIMIT = 120.0  # the whole in-process test program
EXIT_LIMIT = 10.0
SILENCE = 0.5  # how long an ignored datagram is watched for an answer
LONG_REPLY = 8000  # characters: the box would be many screens tall
PACED_RATE, PACED_COUNT = 1000, 3000  # a stream the window lost a few percent of while it painted each one
# At most this many of the stream unanswered at once: a window that falls
# behind on a busy machine is waited for, not overrun, as the Linux soak
# does. Far below what the program's socket holds; at the pace, four frames.
PACED_IN_FLIGHT = 64


def wine_loader(exe):
    """wine64 for an x86-64 program, wine for an i386 one."""
    with open(exe, "rb") as f:
        head = f.read(4096)
    pe = struct.unpack_from("<I", head, 0x3C)[0]
    machine = struct.unpack_from("<H", head, pe + 4)[0]
    return {0x8664: "/usr/lib/wine/wine64", 0x14C: "/usr/lib/wine/wine"}[machine]


def windows_path(path):
    """The Unix path as Wine shows it, on its Z: drive."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def form_layout(form):
    """The controls of the form in order, as the generator gives them to the window: name, class, id,
    rect, text, tab position."""
    return [{"name": c.name, "ui_class": c.ui_class, "class": CLASSES[c.ui_class], "id": c.id,
             "rect": list(c.rect), "text": c.text, "tab": c.tab} for c in form.controls]


def registry_file(path):
    """Wine's font replacements and the dialog font's link to a Hangul face, as a .reg file."""
    face, file = "NanumGothicCoding", "NanumGothicCoding.ttf"

    def multi(*values):
        data = ("\0".join(values) + "\0\0").encode("utf-16-le")
        return "hex(7):" + ",".join(f"{b:02x}" for b in data)

    lines = ["Windows Registry Editor Version 5.00", "",
             r"[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]"]
    for name in ("Gulim", "GulimChe", "굴림", "굴림체"):
        lines.append(f'"{name}"="{face}"')
    lines += ["", r"[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]"]
    for dialog_font in ("Tahoma", "MS Shell Dlg", "MS Shell Dlg 2", "Microsoft Sans Serif"):
        lines.append(f'"{dialog_font}"={multi(f"{file},{face}")}')
    with open(path, "w", encoding="utf-16") as f:
        f.write("\r\n".join(lines) + "\r\n")


class Session(PrivateDesktop):
    """The private desktop with a Wine prefix and its own Wine server, torn down on exit."""

    def __init__(self, artifacts):
        super().__init__("win32-e2e", SCREEN, artifacts=artifacts, startup_limit=STARTUP_LIMIT)
        self.loader = None  # no Wine server to end until boot_wine
        self.env.update({
            "WINEPREFIX": os.path.join(self.tmp, "prefix"),
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=d",
        })

    def run(self, cmd, limit=STARTUP_LIMIT):
        done = subprocess.run(cmd, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=limit)
        check(done.returncode == 0, f"{' '.join(cmd)} failed with {done.returncode}")

    def boot_wine(self, loader, locale="en", font_replacements=True):
        """A fresh prefix in the given locale: "en" (the system's C locale, English to Wine) or "ko" (Korean,
        code page 949, compiled into the session's folder); with the suite's font replacements or without."""
        self.loader = loader
        if locale == "ko":
            # Wine takes its locale from the C library's, which may not have
            # the Korean one compiled: it is compiled here, for this session.
            folder = os.path.join(self.tmp, "locales")
            os.makedirs(folder)
            self.run(["localedef", "-i", "ko_KR", "-f", "UTF-8", os.path.join(folder, "ko_KR.UTF-8")])
            self.env.update({"LOCPATH": folder, "LANG": "ko_KR.UTF-8", "LC_ALL": "ko_KR.UTF-8"})
        os.makedirs(self.env["WINEPREFIX"], mode=0o700)
        # The Wine server lives as long as the session; its sockets belong to
        # the network namespace it starts in, which is ours.
        self.run(["/usr/lib/wine/wineserver", "-p"])
        started = time.monotonic()
        self.run([loader, "wineboot", "-i"])
        if font_replacements:
            reg = os.path.join(self.tmp, "fonts.reg")
            registry_file(reg)
            self.run([loader, "regedit", "/S", reg])
        log(f"Wine prefix ready in {time.monotonic() - started:.1f} s ({locale} locale, "
            f"{'with' if font_replacements else 'without'} font replacements)")

    def set_dpi(self, dpi):
        """The DPI of the programs started from now on (Windows' LogPixels)."""
        reg = os.path.join(self.tmp, f"dpi{dpi}.reg")
        with open(reg, "w", encoding="utf-16") as f:
            f.write("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
                    f'"LogPixels"=dword:{dpi:08x}\r\n')
        self.run([self.loader, "regedit", "/S", reg])

    def x_size(self, title):
        """The size of the X window of that title: what the screen shows, whatever Windows reports."""
        out = self.x(["xwininfo", "-name", title])
        sizes = {k.strip(): int(v) for k, v in (line.split(":", 1) for line in out.splitlines() if ":" in line)
                 if k.strip() in ("Width", "Height")}
        return sizes["Width"], sizes["Height"]

    def wine(self, name, exe, args=(), **kwargs):
        return self.start(name, [self.loader, exe, *args], **kwargs)

    def before_stop(self):
        if self.loader:
            subprocess.run(["/usr/lib/wine/wineserver", "-k"], env=self.env, timeout=STEP_LIMIT)

    def after_stop(self):
        if self.loader:
            subprocess.run(["/usr/lib/wine/wineserver", "-w"], env=self.env, timeout=STEP_LIMIT)


class Driver:
    """FormDriver.exe: one command a line, one JSON answer a line."""

    def __init__(self, session, exe):
        self.proc = session.wine("driver", exe, stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def ask(self, *words):
        self.proc.stdin.write((" ".join(str(w) for w in words) + "\n").encode())
        self.proc.stdin.flush()
        ready = select.select([self.proc.stdout], [], [], STEP_LIMIT)[0]
        check(ready, f"driver gave no answer to {words[0]}")
        line = self.proc.stdout.readline()
        check(line, "driver ended")
        answer = json.loads(line)
        check(not (isinstance(answer, dict) and "error" in answer), f"driver: {answer}")
        return answer

    def settext(self, hwnd, text):
        encoded = text.encode("utf-16-le").hex()
        if self.ask("settext", hwnd, encoded):
            return True
        # The driver waits 5 s for the window; on a busy machine a long text
        # may take the window longer, or the window is thought hung and the
        # message not sent. The same text is set again until the control
        # shows it.
        taken = wait_for("the control to take its new text",
                         lambda: self.ask("text", hwnd) == text or self.ask("settext", hwnd, encoded))
        log(f"WM_SETTEXT of {len(text)} characters timed out in the driver; the text was taken later")
        return taken

    def paste(self, hwnd, text):
        return self.ask("paste", hwnd, text.encode("utf-16-le").hex())

    def forms(self, pid=None):
        return [f for f in self.ask("forms") if pid is None or f["pid"] == pid]

    def boxes(self, pid=None):
        return [b for b in self.ask("boxes") if pid is None or b["pid"] == pid]

    def close(self):
        self.proc.stdin.write(b"quit\n")
        self.proc.stdin.flush()
        self.proc.wait(STEP_LIMIT)


def udp_client():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    return s


def exchange(s, payload, limit=STEP_LIMIT):
    """Sends one datagram to the server port; returns (answer, sender) or None after `limit`."""
    s.sendto(payload, ("127.0.0.1", SERVER_PORT))
    if not select.select([s], [], [], limit)[0]:
        return None
    return s.recvfrom(65536)


def as_shown(text):
    """A box's text as its text control holds it: every line break CR LF."""
    return re.sub(r"\r\n|\r|\n", "\r\n", text)


def complete_box(boxes):
    """The first box that already has its OK button: a box may show before it is complete."""
    return next((b for b in boxes if any(button["id"] == IDOK for button in b["buttons"])), None)


class Program:
    """One running copy of udptester.exe and its window."""

    def __init__(self, session, driver, exe, name, known_pids=()):
        self.driver = driver
        self.proc = session.wine(name, exe)
        self.known = set(known_pids)

    def wait_form(self):
        def found():
            new = [f for f in self.driver.forms() if f["pid"] not in self.known]
            return new[0] if len(new) == 1 else None
        self.form = wait_for("the window", found, STARTUP_LIMIT)
        self.pid = self.form["pid"]
        self.controls = {c["id"]: c for c in self.driver.ask("controls", self.form["hwnd"])}
        return self.form

    def control(self, layout, name):
        return self.controls[next(c["id"] for c in layout if c["name"] == name)]

    def text(self, layout, name):
        return self.driver.ask("text", self.control(layout, name)["hwnd"])

    def box(self, pid=None):
        return wait_for("a message box", lambda: complete_box(self.driver.boxes(pid)))

    def confirm(self, box):
        ok = [b for b in box["buttons"] if b["id"] == IDOK]
        check(ok, f"the box has no OK button: {box}")
        self.driver.ask("click", next(c for c in self.driver.ask("controls", box["hwnd"])
                                      if c["id"] == IDOK)["hwnd"])
        wait_for("the box to close", lambda: not [b for b in self.driver.boxes() if b["hwnd"] == box["hwnd"]])

    def close(self):
        started = time.monotonic()
        self.driver.ask("close", self.form["hwnd"])
        try:
            rc = self.proc.wait(EXIT_LIMIT)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after its window was closed")
        log(f"closed: exit code {rc} after {1000 * (time.monotonic() - started):.0f} ms (Wine's process end included)")
        check(rc == 0, f"exit code {rc}")


def check_icon(session, title="Form1", what="the window"):
    """The title bar's icon as the X desktop gets it from Wine: the MAINICON pictures."""
    out = subprocess.run(["xprop", "-name", title, "-notype", "-f", "_NET_WM_ICON", "32c", " = $0+",
                          "_NET_WM_ICON"], env=session.env, capture_output=True, text=True, timeout=STEP_LIMIT).stdout
    check(" = " in out, f"{what} has no icon: {out.strip()[:200]}")
    values = [int(v, 0) for v in out.split(" = ", 1)[1].replace(",", " ").split()]
    sizes, at = [], 0
    while at + 2 <= len(values):
        width, height = values[at], values[at + 1]
        sizes.append(width)
        pixels = values[at + 2:at + 2 + width * height]
        at += 2 + width * height
        if width == 32:
            # The red bar of the picture (row 22, column 12), red in ARGB as in the PNG.
            argb = pixels[22 * 32 + 12]
            check((argb >> 16) & 0xFF > 0x80 and argb & 0xFF < 0x80,
                  f"{what}: not the MAINICON picture, or its colours swapped: {argb:#010x}")
    check(32 in sizes, f"{what}: icon sizes {sizes}")
    log(f"icon of {what}: MAINICON, sizes {sizes}")


def check_manifest(text):
    """The application manifest: run as the user, per-monitor DPI aware (v2, falling back to per monitor and
    to the system's DPI), Windows 7 to 11, common controls 6."""
    check(text, "the program file has no manifest")
    import xml.etree.ElementTree as ElementTree
    root = ElementTree.fromstring(text)

    def find(namespace, tag):
        return root.findall(f".//{{{namespace}}}{tag}")

    check(root.find("{urn:schemas-microsoft-com:asm.v1}assemblyIdentity").get("version") == f"{VERSION}.0.0",
          "the manifest's version is not the program's")
    levels = [e.get("level") for e in find("urn:schemas-microsoft-com:asm.v3", "requestedExecutionLevel")]
    check(levels == ["asInvoker"], f"execution level {levels}")
    aware = [e.text for e in find("http://schemas.microsoft.com/SMI/2005/WindowsSettings", "dpiAware")]
    check(aware == ["true/pm"], f"dpiAware {aware}")
    awareness = [e.text for e in find("http://schemas.microsoft.com/SMI/2016/WindowsSettings", "dpiAwareness")]
    check(awareness == ["PerMonitorV2, PerMonitor"], f"dpiAwareness {awareness}")
    systems = {e.get("Id") for e in find("urn:schemas-microsoft-com:compatibility.v1", "supportedOS")}
    check(systems == set(SUPPORTED_OS.values()), f"supported systems {systems}")
    controls = [e.attrib for e in find("urn:schemas-microsoft-com:asm.v1", "assemblyIdentity")
                if e.get("name") == "Microsoft.Windows.Common-Controls"]
    check(len(controls) == 1 and controls[0].get("version") == "6.0.0.0"
          and controls[0].get("publicKeyToken") == "6595b64144ccf1df", f"common controls {controls}")


def check_window(program, layout, outer, screen):
    form = program.form
    # The manifest's common controls: the system's side-by-side copy, not the old one of the system folder.
    controls = [m for m in program.driver.ask("modules", program.pid) if m.lower().endswith("\\comctl32.dll")]
    check(len(controls) == 1 and "common-controls" in controls[0].lower() and "_6.0." in controls[0],
          f"common controls in use: {controls}")
    check(tuple(form["outer"][2:]) == outer, f"outer size {form['outer'][2:]}, the form's is {outer}")
    for axis in (0, 1):
        centred = (screen[axis] - outer[axis]) // 2
        check(abs(form["outer"][axis] - centred) <= 1, f"not centred: {form['outer']} on {screen}")
    check(form["style"] & WS_THICKFRAME, "no sizeable frame")
    ids = [c["id"] for c in layout]
    check(sorted(program.controls) == sorted(ids), f"controls {sorted(program.controls)}, form has {ids}")
    for expected in layout:
        got = program.controls[expected["id"]]
        name = expected["name"]
        check(got["class"].lower() == expected["class"].lower(), f"{name}: class {got['class']}")
        check(got["rect"] == expected["rect"], f"{name}: at {got['rect']}, form says {expected['rect']}")
        check(got["text"] == expected["text"], f"{name}: text {got['text']!r}, form says {expected['text']!r}")
        check(bool(got["style"] & WS_TABSTOP) == (expected["tab"] >= 0), f"{name}: tab stop {got['style']:#x}")
        if expected["ui_class"] == "QPlainTextEdit":
            style = got["style"]
            check(style & ES_MULTILINE and style & ES_WANTRETURN and style & ES_AUTOVSCROLL
                  and not style & (ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL), f"{name}: style {style:#x}")
        if expected["ui_class"] == "QFrame":
            check(got["style"] & SS_SUNKEN, f"{name}: not a lowered rule {got['style']:#x}")
    log("window: size, place, icon and every control as the form gives it")


def check_focus_and_tabs(program, layout):
    driver, hwnd = program.driver, program.form["hwnd"]
    order = sorted((c for c in layout if c["tab"] >= 0), key=lambda c: c["tab"])
    wait_for("the focus on Memo1", lambda: driver.ask("focus", hwnd) == order[0]["id"])
    texts = {c["id"]: c["text"] for c in layout}
    for here, there in zip(order, order[1:] + order[:1]):
        driver.ask("tab", program.controls[here["id"]]["hwnd"])
        wait_for(f"Tab from {here['name']} to {there['name']}", lambda: driver.ask("focus", hwnd) == there["id"])
        check(driver.ask("text", program.controls[here["id"]]["hwnd"]) == texts[here["id"]],
              f"Tab typed into {here['name']}")
    log("focus: Memo1 first, Tab walks " + " > ".join(c["name"] for c in order) + " and types nothing")
    # Back in Memo1: Enter is a line break there, not the dialog's default button.
    memo1 = program.controls[order[0]["id"]]["hwnd"]
    before = driver.ask("text", memo1)
    driver.ask("enter", memo1)
    typed = wait_for("Enter in Memo1", lambda: (lambda t: t if t != before else None)(driver.ask("text", memo1)))
    check("\r\n" in typed and "\t" not in typed, f"Enter gave {typed!r}")
    check(not driver.boxes(program.pid), "Enter in a text box opened a box")
    check(driver.settext(memo1, before), "WM_SETTEXT failed")
    log(f"Enter in Memo1 is a line break ({before!r} became {typed!r})")


def check_editing(program, layout):
    """Tabbing into a text box keeps its caret (the next key must not replace the whole text), and Ctrl+A
    selects all in every edit and text box."""
    driver, hwnd = program.driver, program.form["hwnd"]
    order = sorted((c for c in layout if c["tab"] >= 0), key=lambda c: c["tab"])
    wait_for("the focus on Memo1", lambda: driver.ask("focus", hwnd) == order[0]["id"])
    for here, there in zip(order, order[1:] + order[:1]):
        driver.ask("tab", program.controls[here["id"]]["hwnd"])
        wait_for(f"Tab from {here['name']} to {there['name']}", lambda: driver.ask("focus", hwnd) == there["id"])
        if there["class"] != "Edit":
            continue
        control = program.controls[there["id"]]["hwnd"]
        text = driver.ask("text", control)
        if there["ui_class"] == "QPlainTextEdit":
            start, end = driver.ask("selection", control)
            check(start == end, f"Tab into {there['name']} selected {start}..{end} of {text!r}")
            driver.ask("type", control, "x".encode("utf-16-le").hex())
            typed = wait_for(f"x typed into {there['name']}",
                             lambda: (lambda t: t if t != text else None)(driver.ask("text", control)))
            check(typed == text[:start] + "x" + text[start:], f"typing x after Tab made {text!r} {typed!r}")
            check(driver.settext(control, text), "WM_SETTEXT failed")
        check(driver.ask("select", control, 0, 0) and driver.ask("selection", control) == [0, 0],
              f"cannot put the caret at the start of {there['name']}")
        check(driver.ask("ctrl", control, "a"), "SendInput refused Ctrl+A")
        wait_for(f"Ctrl+A to select all of {there['name']}",
                 lambda: driver.ask("selection", control) == [0, len(text)])
        check(driver.ask("text", control) == text, f"Ctrl+A changed the text of {there['name']}")
        # The character Ctrl+A makes, on its own: what the program holds,
        # whatever the EDIT control does with the keys.
        check(driver.ask("select", control, 0, 0) and driver.ask("selection", control) == [0, 0],
              f"cannot put the caret at the start of {there['name']}")
        check(driver.ask("type", control, "\x01".encode("utf-16-le").hex()), "WM_CHAR 0x01 refused")
        wait_for(f"the character Ctrl+A (0x01) to select all of {there['name']}",
                 lambda: driver.ask("selection", control) == [0, len(text)])
        check(driver.ask("text", control) == text, f"the character Ctrl+A changed the text of {there['name']}")
    log("editing: Tab into a text box keeps its text and caret, Ctrl+A (keys and character) selects all in every box")


def check_resize(program, layout, outer):
    driver, hwnd = program.driver, program.form["hwnd"]
    for size in ((400, 600), (180, 200), outer):
        check(driver.ask("size", hwnd, *size), "resize refused")
        wait_for(f"the size {size}", lambda: tuple(driver.forms(program.pid)[0]["outer"][2:]) == tuple(size))
        moved = {c["id"]: c["rect"] for c in driver.ask("controls", hwnd)}
        for c in layout:
            check(moved[c["id"]] == c["rect"], f"{c['name']} moved to {moved[c['id']]} at size {size}")
    log("resizing moves and resizes no control")


def check_title_room(box):
    check(box["rect"][2] >= box["titleNeeds"],
          f"the box is {box['rect'][2]} wide, its title bar needs {box['titleNeeds']}")


def check_send(program, layout, expected_text, picture=None):
    program.driver.ask("click", program.control(layout, "Button1")["hwnd"])
    box = program.box(program.pid)
    if picture:
        picture(box["rect"])
    check(box["caption"] == BOX_TITLE, f"box caption {box['caption']!r}")
    check(box["text"] == as_shown(expected_text), f"box text {box['text']!r}, expected {expected_text!r}")
    check(not box["icon"], "the box shows an icon")
    check_title_room(box)
    check(len(box["buttons"]) == 1 and box["buttons"][0]["id"] == IDOK, f"buttons {box['buttons']}")
    left, top, width, height = box["rect"]
    for axis, (start, size) in enumerate(((left, width), (top, height))):
        check(abs(start + size // 2 - SCREEN[axis] // 2) <= 2, f"the box is not centred on the screen: {box['rect']}")
    program.confirm(box)
    return box


def check_long_line_press(sender, server, layout):
    """An 8 KB line without a break, sent to the other copy: its answer comes within the reply wait, though
    the other copy's Memo2 takes far longer than that to lay such a line out."""
    memo1 = sender.control(layout, "Memo1")["hwnd"]
    before = sender.text(layout, "Memo1")
    line = "a" * 8192
    sender.driver.settext(memo1, line)
    check_send(sender, layout, SELF_EXCHANGE)
    wait_for("the other copy's Memo2 to show the line", lambda: server.text(layout, "Memo2") == line)
    sender.driver.settext(memo1, before)
    log("second copy: an 8 KB line's answer in its box")


TEXT_ID = 0xFFFF  # the box's text control, as in the system's own box


def copied_with_ctrl_c(driver, control, want, what):
    """Ctrl+C to `control` puts `want` on the clipboard, as GetClipboardData reads it."""
    check(driver.ask("clipboard") != want, f"{what}: the clipboard holds {want!r} already")
    check(driver.ask("ctrl", control, "c"), "SendInput refused Ctrl+C")
    try:
        wait_for(f"{what}: Ctrl+C to copy", lambda: driver.ask("clipboard") == want)
    except Failure:
        raise Failure(f"{what}: the clipboard holds {driver.ask('clipboard')!r}, not {want!r}")


def check_copy(program, layout):
    """Ctrl+C in the box: with OK focused, the whole text shown, as the system's own box copies it; with the
    text focused, the part selected; line breaks CR LF either way. Enter still closes the box from the text."""
    driver = program.driver
    driver.ask("click", program.control(layout, "Button1")["hwnd"])
    box = program.box(program.pid)
    shown = box["text"]
    check(shown.startswith("송신을 성공했습니다\r\n응답 내용 : "), f"box text {shown!r}")
    ok = box["buttons"][0]["hwnd"]
    wait_for("the focus on OK", lambda: driver.ask("focus", box["hwnd"]) == IDOK)
    copied_with_ctrl_c(driver, ok, shown, "OK focused")
    text = next(c["hwnd"] for c in driver.ask("controls", box["hwnd"]) if c["id"] == TEXT_ID)
    driver.ask("tab", ok)
    wait_for("Tab to the box's text", lambda: driver.ask("focus", box["hwnd"]) == TEXT_ID)
    # "니다", the line break, "응"
    check(driver.ask("select", text, 8, 13) and driver.ask("selection", text) == [8, 13], "EM_SETSEL failed")
    copied_with_ctrl_c(driver, text, shown[8:13], "a part selected")
    check(shown[8:13] == "니다\r\n응", f"the part is {shown[8:13]!r}")
    driver.ask("enter", text)
    wait_for("Enter in the box's text to close it", lambda: not driver.boxes(program.pid))
    log("copy: Ctrl+C copies the box's whole text with OK focused, the part selected in its text")


def focus_on(program, layout, name):
    """Tabs from wherever the focus is to the named control."""
    driver, hwnd = program.driver, program.form["hwnd"]
    wanted = program.control(layout, name)["id"]
    by_id = {c["id"]: c for c in program.controls.values()}
    for _ in range(len(layout)):
        focus = driver.ask("focus", hwnd)
        if focus == wanted:
            return
        driver.ask("tab", by_id[focus]["hwnd"])
        wait_for("the focus to move", lambda: driver.ask("focus", hwnd) != focus)
    check(driver.ask("focus", hwnd) == wanted, f"Tab never reached {name}")


def inside(inner, outer):
    return (inner[0] >= outer[0] and inner[1] >= outer[1] and inner[0] + inner[2] <= outer[0] + outer[2]
            and inner[1] + inner[3] <= outer[1] + outer[3])


def check_long_reply(program, layout):
    """A reply far taller than the screen: the box is the form's, fits the work area with OK in view and its
    text scrolling, keeps answering datagrams, closes on Enter and on Esc, and the focus comes back to
    "송신", which Enter pressed."""
    driver, form = program.driver, program.form["hwnd"]
    memo3 = program.control(layout, "Memo3")["hwnd"]
    original = driver.ask("text", memo3)
    reply = "".join(f"{i:05d} " for i in range(LONG_REPLY // 6 + 1))[:LONG_REPLY]
    check(driver.settext(memo3, reply), "WM_SETTEXT failed")
    area = driver.ask("workarea")
    button1 = program.control(layout, "Button1")
    focus_on(program, layout, "Button1")
    s = udp_client()
    try:
        for key in ("enter", "escape"):
            driver.ask("enter", button1["hwnd"])
            box = program.box(program.pid)
            check(box["owner"] == form, f"the box belongs to {box['owner']}, not to the form {form}")
            check(inside(box["rect"], area), f"the box {box['rect']} outgrows the work area {area}")
            ok = box["buttons"][0]
            check(inside(ok["rect"], box["rect"]) and inside(ok["rect"], area), f"OK at {ok['rect']} out of view")
            check(box["textStyle"] & WS_VSCROLL, "the box's text does not scroll")
            check(box["text"] == as_shown(f"송신을 성공했습니다\n응답 내용 : {reply}"), "the box shows another text")
            # The form raised cannot cover its box.
            check(driver.ask("raise", form), "cannot raise the form")
            order = driver.ask("zorder")
            check(order.index(box["hwnd"]) < order.index(form), "the form covers its box")
            got = exchange(s, b"while the box is open")
            check(got and got[0] == reply.encode("ascii"), "no answer while the box is open")
            driver.ask(key, ok["hwnd"])
            wait_for(f"{key} to close the box", lambda: not driver.boxes(program.pid))
            wait_for("the focus back on 송신", lambda: driver.ask("focus", form) == button1["id"])
    finally:
        s.close()
    check(driver.settext(memo3, original), "WM_SETTEXT failed")
    log(f"a {LONG_REPLY}-character reply: the form's box {box['rect'][2]}x{box['rect'][3]} within the work area "
        f"{area[2]}x{area[3]}, text scrolling, OK in view, Enter and Esc close it, the focus back on 송신")


def check_server(program, layout):
    s = udp_client()
    try:
        got = exchange(s, "윈도 수신\n".encode("cp949"))
        check(got is not None, "no answer from the server")
        answer, sender = got
        check(sender[1] == SERVER_PORT, f"answer from port {sender[1]}")
        check(answer == ANSWER, f"answer {answer.hex()}")
        # The answer leaves first; Memo2 takes the text at the window's next turn.
        wait_for("Memo2 to show the datagram", lambda: program.text(layout, "Memo2") == "윈도 수신\r\n")
        for short in (b"", b"x", b"xy"):
            check(exchange(s, short, SILENCE) is None, f"a {len(short)}-byte datagram was answered")
        check(program.text(layout, "Memo2") == "윈도 수신\r\n", "a short datagram changed Memo2")
        got = exchange(s, b"ab\0cd")
        check(got and got[0] == ANSWER, "a datagram with a zero byte was not answered")
        wait_for("Memo2 to show ab for ab\\0cd", lambda: program.text(layout, "Memo2") == "ab")
        check(program.driver.settext(program.control(layout, "Memo3")["hwnd"], "새 응답"), "WM_SETTEXT failed")
        got = exchange(s, b"abc")
        check(got and got[0] == "새 응답".encode("cp949"), f"edited Memo3 not answered: {got}")
        # Typed, as a user edits it: the next answer has it too.
        memo3 = program.control(layout, "Memo3")["hwnd"]
        check(program.driver.ask("select", memo3, 0, 0), "EM_SETSEL failed")
        check(program.driver.ask("type", memo3, "더 ".encode("utf-16-le").hex()), "typing refused")
        wait_for("the typed text in Memo3", lambda: program.text(layout, "Memo3") == "더 새 응답")
        got = exchange(s, b"abc")
        check(got and got[0] == "더 새 응답".encode("cp949"), f"typed Memo3 not answered: {got}")
        # Pasted with bare LF line ends, which the box shows as line breaks:
        # the answer has them as CR LF.
        check(program.driver.paste(memo3, "붙인\n응답\n"), "paste refused")
        wait_for("the pasted text in Memo3", lambda: program.text(layout, "Memo3").startswith("붙인"))
        got = exchange(s, b"abc")
        check(got and got[0] == "붙인\r\n응답\r\n".encode("cp949"), f"pasted Memo3 answered as {got}")
        check(program.driver.settext(program.control(layout, "Memo3")["hwnd"], "응답 내용\r\n"), "WM_SETTEXT failed")
        check(exchange(s, b"abc")[0] == ANSWER, "Memo3 restored not answered")
    finally:
        s.close()
    log("server: answers from 9999 with c0c0b4e420b3bbbfeb0d0a, short datagrams ignored, "
        "text up to the zero byte, bare LF a line break, edited Memo3 answered next")


def check_paced_stream(program, layout):
    """Every datagram of a paced stream is answered, Memo2 shows them in the order sent, and it ends on the
    last one.

    How well the window keeps the pace is the benchmark's to measure
    (scripts/bench-windows.sh); here only what must hold on any machine."""
    stream = PacedStream(SERVER_PORT, PACED_RATE, PACED_COUNT, in_flight=PACED_IN_FLIGHT)
    sending = threading.Thread(target=stream.run)
    sending.start()
    shown = []  # the datagrams Memo2 showed while the stream ran, by their number
    while sending.is_alive():
        found = re.fullmatch(r"paced (\d{8})\r\n", program.text(layout, "Memo2"))
        if found:
            shown.append(int(found.group(1)))
        sending.join(0.05)  # how often Memo2 is looked at, not a wait for anything
    check(shown == sorted(shown), f"Memo2 went back in the stream: {shown}")
    check(not stream.stalled and stream.sent == PACED_COUNT,
          f"the program stopped answering: {stream.answers} answers to {stream.sent} of {PACED_COUNT} datagrams")
    check(stream.answers == stream.sent, f"{stream.answers} of {stream.sent} datagrams answered")
    last = stream.last_payload.decode("ascii")
    wait_for("Memo2 to show the last datagram", lambda: program.text(layout, "Memo2") == last)
    log(f"paced stream: {stream.sent} datagrams at {PACED_RATE}/s ({stream.late} sent late, {stream.held} held "
        f"for {PACED_IN_FLIGHT} in flight), every one answered, Memo2 in order ({len(shown)} looks) and on the last")


def check_pasted_send_and_close_in_wait(session, driver, app, layout):
    """With the server port held by the test, a copy's presses of "송신" are seen on the wire: a text pasted into
    Memo1 with bare LF line ends, which the box shows as line breaks, goes out with CR LF; and a close taken
    during the reply wait (the close sent as soon as the datagram is in, and no answer) ends the program, exit
    0, with no box to confirm."""
    target = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        target.bind(("127.0.0.1", SERVER_PORT))
        program = Program(session, driver, app, "pasting")
        box = wait_for("the start-up box", lambda: complete_box(driver.boxes()), STARTUP_LIMIT)
        check(box["text"] == SERVER_ERROR, f"start-up box {box}")
        program.confirm(box)
        program.wait_form()
        memo1 = program.control(layout, "Memo1")["hwnd"]
        button1 = program.control(layout, "Button1")["hwnd"]

        def press():
            driver.ask("click", button1)
            check(select.select([target], [], [], STEP_LIMIT)[0], "the press sent nothing")
            return target.recvfrom(65536)

        for pasted, wire in (("a\nb", "61 0d 0a 62"),
                             ("줄\n바꿈\r\n끝\n", "줄\r\n바꿈\r\n끝\r\n".encode("cp949").hex(" "))):
            check(driver.paste(memo1, pasted), "paste refused")
            wait_for("the pasted text in Memo1", lambda: driver.ask("text", memo1).startswith(pasted[0]))
            payload, sender = press()
            check(payload.hex(" ") == wire, f"pasted {pasted!r}, sent {payload.hex(' ')}, the box's lines {wire}")
            target.sendto(b"pong", sender)
            box = program.box(program.pid)
            check(box["text"] == as_shown(SELF_EXCHANGE.replace("응답 내용\r\n", "pong")), f"box {box['text']!r}")
            program.confirm(box)
        log("pasted into Memo1 with bare LF: sent with CR LF")
        press()
        program.close()
        log("closed inside the reply wait")
    finally:
        target.close()


def measure_at(session, driver, app, layout, dpi):
    """The window and a message box of a fresh copy started at `dpi`."""
    session.set_dpi(dpi)
    program = Program(session, driver, app, f"at-{dpi}-dpi")
    program.wait_form()
    form = program.form
    seen = {
        "client": tuple(form["client"][2:]),
        "x_window": session.x_size("Form1"),
        "controls": {c["name"]: program.control(layout, c["name"])["rect"] for c in layout},
    }
    memo1 = program.control(layout, "Memo1")["hwnd"]
    check(driver.settext(memo1, "가\r\n나"), "WM_SETTEXT failed")
    seen["line"] = driver.ask("lineheight", memo1)
    check(seen["line"] > 0, f"no second line in Memo1: {seen['line']}")
    program.driver.ask("click", program.control(layout, "Button1")["hwnd"])
    box = program.box(program.pid)
    seen["ok"] = tuple(box["buttons"][0]["rect"][2:])
    program.confirm(box)
    program.close()
    log(f"at {dpi} DPI: client {seen['client']}, X window {seen['x_window']}, {seen['line']}-pixel lines, "
        f"OK {seen['ok']}")
    return seen


def run_scaled(args, dpi):
    """The window at another DPI: the client area, every control's place and size, the font's line and the box's
    button are the form's at 96 DPI scaled, within a pixel of rounding; on the screen too (the X window)."""
    form = read_form(args.form)
    layout = form_layout(form)
    factor = dpi / 96
    with Session(args.artifacts) as session:
        session.boot_wine(wine_loader(args.app))
        driver = Driver(session, args.driver)
        designed = measure_at(session, driver, args.app, layout, 96)
        scaled = measure_at(session, driver, args.app, layout, dpi)

        def near(got, base, what):
            check(all(abs(g - b * factor) <= 1 for g, b in zip(got, base)),
                  f"{what}: {tuple(got)} at {dpi} DPI, {tuple(base)} at 96")

        check(designed["controls"] == {c["name"]: c["rect"] for c in layout}, "at 96 DPI the form is not as designed")
        near(scaled["client"], designed["client"], "client area")
        check(scaled["x_window"] == scaled["client"], f"the screen shows {scaled['x_window']}, not the client area")
        for c in layout:
            near(scaled["controls"][c["name"]], c["rect"], c["name"])
        near([scaled["line"]], [designed["line"]], "the font's line height")
        near(scaled["ok"], designed["ok"], "the box's OK button")
        driver.close()
    log(f"passed: at {dpi} DPI everything is {factor:g} times the form's")


def run_tests(args):
    with Session(args.artifacts) as session:
        session.boot_wine(wine_loader(args.tests), args.locale, not args.no_font_replacements)
        tests = session.wine("tests", args.tests, [f"--gtest_filter={args.filter}"] if args.filter else [],
                             stdout=subprocess.PIPE)
        try:
            out, _ = tests.communicate(timeout=TESTS_LIMIT)
        except subprocess.TimeoutExpired:
            tests.kill()
            out, _ = tests.communicate()
            sys.stdout.write(out.decode(errors="replace"))
            raise Failure("the test program hung")
        sys.stdout.write(out.decode(errors="replace"))
        check(tests.returncode == 0, f"the test program failed ({tests.returncode})")
    log("passed")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app")
    parser.add_argument("--driver")
    parser.add_argument("--form")
    parser.add_argument("--tests")
    parser.add_argument("--artifacts")
    parser.add_argument("--screenshot", help="keep a picture of the window here")
    parser.add_argument("--dpi", type=int, help="check the window at this DPI against 96 DPI instead")
    parser.add_argument("--locale", choices=("en", "ko"), default="en", help="the Wine prefix's locale")
    parser.add_argument("--no-font-replacements", action="store_true",
                        help="a prefix without the suite's Hangul font replacements")
    parser.add_argument("--filter", help="with --tests: the tests to run (GoogleTest's filter)")
    args = parser.parse_args()
    if args.tests:
        return run_tests(args)
    if args.dpi:
        return run_scaled(args, args.dpi)
    check(args.app and args.driver and args.form, "--app, --driver and --form are needed")
    form = read_form(args.form)
    layout = form_layout(form)
    outer = (form.width, form.height)
    loader = wine_loader(args.app)
    log(f"{args.app} under {loader}")

    with Session(args.artifacts) as session:
        session.boot_wine(loader)
        driver = Driver(session, args.driver)
        screen = driver.ask("screen")
        held = driver.ask("resources", windows_path(args.app).encode("utf-16-le").hex())
        manifest = held.pop("manifest")
        check(held == {"mainicon": True, "version": f"{VERSION}.0.0"}, f"program file resources {held}")
        check_manifest(manifest)
        log(f"program file: MAINICON, version {held['version']} and the manifest")
        first = Program(session, driver, args.app, "first")
        first.wait_form()
        check(not driver.boxes(), "a message box at start-up with the port free")
        check_window(first, layout, outer, screen)
        check_icon(session)
        if args.screenshot:
            time.sleep(0.5)  # for the picture only, which nothing is checked on
            session.screenshot(args.screenshot, first.form["outer"])
        check_focus_and_tabs(first, layout)
        check_editing(first, layout)
        check_resize(first, layout, outer)
        started = time.monotonic()
        box_picture = None
        if args.screenshot:
            box_picture = lambda rect: session.screenshot(args.screenshot.replace(".png", "-box.png"), rect)
        check_send(first, layout, SELF_EXCHANGE, box_picture)
        log(f"send: the self-exchange's own answer in the box ({1000 * (time.monotonic() - started):.0f} ms)")
        wait_for("Memo2 to show the sent text", lambda: first.text(layout, "Memo2") == "송신 내용\r\n")
        check_copy(first, layout)
        check_server(first, layout)
        check_paced_stream(first, layout)
        check_long_reply(first, layout)

        second = Program(session, driver, args.app, "second", known_pids={first.pid})
        box = wait_for("the second copy's box",
                       lambda: complete_box([b for b in driver.boxes() if b["pid"] != first.pid]), STARTUP_LIMIT)
        check(box["text"] == SERVER_ERROR and box["caption"] == BOX_TITLE, f"second copy's box {box}")
        check_title_room(box)
        check(not driver.forms(box["pid"]), "the second copy's window opened before its box was confirmed")
        check_icon(session, BOX_TITLE, "the start-up box")
        copied_with_ctrl_c(driver, box["buttons"][0]["hwnd"], SERVER_ERROR, "the start-up box")
        second.confirm(box)
        second.wait_form()
        check(second.pid == box["pid"], "the window is not the box's program")
        log("second copy: 서버 실행 오류, then its window")
        # Its server is off; its send still goes to port 9999, where the first copy answers.
        check_send(second, layout, SELF_EXCHANGE)
        check(second.text(layout, "Memo2") == "수신 내용\r\n", "the second copy's server received something")
        check(first.text(layout, "Memo2") == "송신 내용\r\n", "the first copy did not receive the second's send")
        log("second copy: its send answered by the first copy")
        check_long_line_press(second, first, layout)

        # A close while its box is open ends it, the box with it.
        second.driver.ask("click", second.control(layout, "Button1")["hwnd"])
        second.box(second.pid)
        second.close()
        log("second copy: closed while its box was open")
        # Closing while datagrams pour in: a hand-off may be pending at that
        # moment; the program must neither hang nor fail its exit.
        with Flood() as flood:
            wait_for("the flood to be answered", lambda: flood.answers > 0)
            first.close()
        log(f"closed during a flood ({flood.answers} answers before)")
        check_pasted_send_and_close_in_wait(session, driver, args.app, layout)
        driver.close()
    log("passed")


if __name__ == "__main__":
    try:
        main()
    except Failure as error:
        log(f"FAILED: {error}")
        sys.exit(1)
