#!/usr/bin/env python3
"""Writes the Windows window's layout table from the Designer form.

The form description (Unit1.ui) stays the one place where the window's
controls, their places, texts and tab order are written down; the Windows
build reads it through this script at build time, so the two windows cannot
drift apart. A control class or property the Windows window does not know
stops the build instead of being left out.

usage: FormLayoutFromUi.py FORM.ui OUTPUT.h
"""

import sys
import xml.etree.ElementTree as ElementTree

# Designer classes and what the Windows window makes of them.
KINDS = {
    "QLabel": "Label",
    "QLineEdit": "Edit",
    "QPlainTextEdit": "Memo",
    "QPushButton": "Button",
    "QFrame": "Rule",
}
DESIGN_DPI = 96
POINTS_PER_INCH = 72
CONTROL_ESCAPES = {"\n": "\\n", "\r": "\\r", "\t": "\\t"}
FIRST_ID = 100  # ids 1 and 2 are the dialog manager's IDOK and IDCANCEL


def fail(message):
    sys.exit(f"FormLayoutFromUi.py: {message}")


def wide(text):
    """A C++ wide literal; everything outside printable ASCII as a \\u escape."""
    out = []
    for ch in text:
        code = ord(ch)
        if ch in '"\\':
            out.append("\\" + ch)
        elif 0x20 <= code < 0x7F:
            out.append(ch)
        elif code > 0xFFFF:
            fail(f"character U+{code:X} outside the basic plane")
        elif ch in CONTROL_ESCAPES:
            out.append(CONTROL_ESCAPES[ch])
        elif code < 0xA0:
            fail(f"control character U+{code:04X} in a text")
        else:
            out.append(f"\\u{code:04X}")
    return 'L"' + "".join(out) + '"'


def prop(widget, name):
    return widget.find(f"property[@name='{name}']")


def geometry(widget):
    rect = prop(widget, "geometry")
    if rect is None:
        fail(f"{widget.get('name')} has no geometry")
    return [int(rect.find(f"rect/{k}").text) for k in ("x", "y", "width", "height")]


def text_of(widget, kind):
    name = {"Memo": "plainText", "Rule": None}.get(kind, "text")
    if name is None:
        return ""
    node = prop(widget, name)
    return "" if node is None or node.find("string") is None else (node.find("string").text or "")


def main():
    if len(sys.argv) != 3:
        fail("usage: FormLayoutFromUi.py FORM.ui OUTPUT.h")
    root = ElementTree.parse(sys.argv[1]).getroot()
    form = root.find("widget")
    caption = prop(form, "windowTitle").find("string").text
    _, _, width, height = geometry(form)
    font = prop(form, "font").find("font")
    family = font.find("family").text
    points = int(font.find("pointsize").text)
    for flag in ("bold", "italic", "underline", "strikeout"):
        node = font.find(flag)
        if node is not None and node.text != "false":
            fail(f"the form's font is {flag}; the Windows window has no such font")
    pixel_height = round(points * DESIGN_DPI / POINTS_PER_INCH)
    tab_order = [t.text for t in root.findall("tabstops/tabstop")]

    rows = []
    names = []
    for index, widget in enumerate(form.findall("widget")):
        cls, name = widget.get("class"), widget.get("name")
        kind = KINDS.get(cls)
        if kind is None:
            fail(f"{name}: the Windows window has no control for {cls}")
        if kind == "Rule":
            shape = prop(widget, "frameShape").find("enum").text
            shadow = prop(widget, "frameShadow").find("enum").text
            if shape != "QFrame::HLine" or shadow != "QFrame::Sunken":
                fail(f"{name}: only a sunken horizontal rule is known")
        left, top, w, h = geometry(widget)
        tab = tab_order.index(name) if name in tab_order else -1
        rows.append(f'    {{FormControlKind::{kind}, "{name}", {FIRST_ID + index}, {left}, {top}, {w}, {h}, '
                    f"{wide(text_of(widget, kind))}, {tab}}},")
        names.append(name)
    for name in tab_order:
        if name not in names:
            fail(f"tab stop {name} is not a control of the form")

    with open(sys.argv[2], "w", encoding="ascii") as out:
        out.write("// Generated from Unit1.ui by FormLayoutFromUi.py at build time; edit the form, not this.\n")
        out.write("#pragma once\n\n#include \"FormLayout.h\"\n\n")
        out.write("inline constexpr FormControl Unit1Controls[] = {\n")
        out.write("\n".join(rows) + "\n};\n\n")
        out.write("inline constexpr FormDescription Unit1Form{\n")
        out.write(f"    {wide(caption)}, {width}, {height}, {wide(family)}, {-pixel_height},\n")
        out.write("    Unit1Controls, sizeof Unit1Controls / sizeof Unit1Controls[0]};\n")


if __name__ == "__main__":
    main()
