"""Whether the window manager shows a window's whole title, read from the screen.

The title is drawn by the window manager, in its own font, and nothing but the
picture tells whether it had room for all of it. So a reference window with the
same title and room to spare is framed first: the pixels its title bar holds
where its title is drawn are the whole title as the window manager draws it.
A window shows its whole title when its own title bar holds those pixels
somewhere; a title cut short or left out holds them nowhere. Both are looked at
while they are the active window, which the window manager draws alike.
"""

import os
import re
import tempfile

from desktop import STEP_LIMIT, Failure, check, wait_for

REFERENCE_WIDTH = 480  # wide enough for any title these tests use


class Picture:
    """An RGB picture of a part of the screen."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def row(self, y, x=0, width=None):
        width = self.width - x if width is None else width
        start = (y * self.width + x) * 3
        return self.data[start:start + width * 3]

    def pixel(self, x, y):
        return self.row(y, x, 1)

    def crop(self, x, y, width, height):
        return Picture(width, height, b"".join(self.row(y + i, x, width) for i in range(height)))

    def contains(self, part):
        """Whether `part` is somewhere in this picture, pixel for pixel."""
        first = part.row(0)
        for y in range(self.height - part.height + 1):
            line = self.row(y)
            start = 0
            while True:
                at = line.find(first, start)
                if at < 0:
                    break
                start = at + 1
                if at % 3 == 0 and all(self.row(y + i, at // 3, part.width) == part.row(i)
                                       for i in range(1, part.height)):
                    return True
        return False


def grab(desktop, rect):
    x, y, width, height = rect
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "grab.rgb")
        desktop.x(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage", "-depth", "8",
                   f"rgb:{path}"], timeout=30)
        with open(path, "rb") as f:
            data = f.read()
    check(len(data) == width * height * 3, f"a grab of {rect} gave {len(data)} bytes")
    return Picture(width, height, data)


def frame_extents(desktop, wid):
    """left, right, top, bottom of the frame the window manager put around `wid`."""
    out = desktop.x(["xprop", "-id", str(wid), "-notype", "_NET_FRAME_EXTENTS"], check_rc=False)
    m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
    if not m:
        raise Failure(f"window {wid} has no _NET_FRAME_EXTENTS yet: {out.strip()!r}")
    return tuple(int(v) for v in m.groups())


def title_bar(desktop, wid):
    """The picture of the title bar of client window `wid`, inside the frame's border."""
    frame = desktop.window_info(desktop.outer_frame(wid))
    left, right, top, _ = frame_extents(desktop, wid)
    border = min(left, right)
    check(top > border, f"window {wid} has no title bar (frame extents {left, right, top})")
    return grab(desktop, (frame["x"] + frame["border"] + border, frame["y"] + frame["border"] + border,
                          frame["width"] - 2 * border, top - border))


def active(desktop, wid):
    out = desktop.x(["xprop", "-root", "-notype", "_NET_ACTIVE_WINDOW"], check_rc=False)
    m = re.search(r"window id # (0x[0-9a-f]+)", out)
    return bool(m) and int(m.group(1), 16) == wid


def whole_title(desktop, title):
    """The pixels of `title` drawn whole in an active title bar, from a reference window of that title."""
    proc = desktop.start("title-reference", ["xmessage", "-title", title, "-geometry", f"{REFERENCE_WIDTH}x60",
                                             "reference"])
    try:
        def shown():
            check(proc.poll() is None, f"xmessage ended with {proc.returncode}")
            # xmessage sets no _NET_WM_PID: known by its title and class.
            out = desktop.x(["xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(title)}$"],
                            check_rc=False).split()
            for wid in map(int, out):
                if '"xmessage"' in desktop.x(["xprop", "-id", str(wid), "WM_CLASS"], check_rc=False):
                    return wid
            return None

        wid = wait_for("the title reference window", shown)
        wait_for("the reference window to be framed", lambda: frame_extents(desktop, wid))
        desktop.activate(wid)
        wait_for("the reference window to be active", lambda: active(desktop, wid))
        bar = title_bar(desktop, wid)
    finally:
        proc.kill()
        proc.wait()
    return title_in(bar)


def title_in(bar):
    """The title's pixels out of a wide title bar: the box around every pixel of its middle half that is not
    of its row's plain ground (the colour at the middle half's left edge), ground within the box included."""
    x0, x1 = bar.width // 4, bar.width * 3 // 4
    columns, rows = [], []
    for y in range(bar.height):
        ground = bar.pixel(x0, y)
        marked = [x for x in range(x0, x1) if bar.pixel(x, y) != ground]
        if marked:
            rows.append(y)
            columns += [marked[0], marked[-1]]
    check(rows, "the reference title bar shows no title")
    left, right = min(columns), max(columns)
    check(x0 < left and right < x1 - 1, f"the reference title reaches the edge of the middle half ({left}-{right})")
    return bar.crop(left, rows[0], right - left + 1, rows[-1] - rows[0] + 1)


def shows_whole_title(desktop, wid, title_pixels, what, limit=STEP_LIMIT):
    """Fails unless the active window `wid` shows the whole title in its title bar."""
    desktop.activate(wid)
    wait_for(f"{what} to be active", lambda: active(desktop, wid))
    try:
        wait_for(f"{what} to show its whole title", lambda: title_bar(desktop, wid).contains(title_pixels), limit)
    except Failure:
        bar = title_bar(desktop, wid)
        raise Failure(f"{what}: its title bar, {bar.width} pixels wide, does not show the whole title "
                      f"({title_pixels.width} pixels wide as the window manager draws it)")
