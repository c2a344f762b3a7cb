#!/usr/bin/env python3
"""Writes the Windows window's layout table from the Designer form.

The form description (Unit1.ui) is the one place where the window's
controls, their places, texts, names, accessible names, input method and tab
order are written down; the Windows build reads it through this script at
build time, so the two windows cannot drift apart. Every element, attribute
and property is read through the lists below: one the Windows window does
not know, or one it needs that is missing, stops the build with the file and
the element instead of being left out.

The tests of the Windows window import read_form() to learn what the window
must show, control ids included.

usage: FormLayoutFromUi.py FORM.ui OUTPUT.h
"""

import sys
import xml.etree.ElementTree as ElementTree
from dataclasses import dataclass, field

DESIGN_DPI = 96
POINTS_PER_INCH = 72
FIRST_ID = 100  # ids 1 and 2 are the dialog manager's IDOK and IDCANCEL
CONTROL_ESCAPES = {"\n": "\\n", "\r": "\\r", "\t": "\\t"}

# Designer classes and what the Windows window makes of them.
KINDS = {
    "QLabel": "Label",
    "QLineEdit": "Edit",
    "QPlainTextEdit": "Memo",
    "QPushButton": "Button",
    "QFrame": "Rule",
}

# Per class: every property the window knows, and the one value it takes
# where only one can be shown (None: any value of the property's type).
FIXED = None
COMMON = {"geometry": FIXED}
INPUT = {"imeName": FIXED}  # a dynamic property (stdset="0"): Qt has no per-control input method
PROPERTIES = {
    "QWidget": {"geometry": FIXED, "windowTitle": FIXED, "windowIcon": FIXED, "font": FIXED,
                "autoFillBackground": "true"},
    "QLabel": {**COMMON, "text": FIXED, "textFormat": "Qt::PlainText", "buddy": FIXED},
    "QLineEdit": {**COMMON, **INPUT, "text": FIXED},
    "QPlainTextEdit": {**COMMON, **INPUT, "accessibleName": FIXED, "plainText": FIXED,
                       "verticalScrollBarPolicy": "Qt::ScrollBarAlwaysOff",
                       "horizontalScrollBarPolicy": "Qt::ScrollBarAlwaysOff",
                       "tabChangesFocus": "true", "lineWrapMode": "QPlainTextEdit::WidgetWidth"},
    "QPushButton": {**COMMON, "text": FIXED, "autoDefault": FIXED, "default": FIXED},
    "QFrame": {**COMMON, "frameShape": "QFrame::HLine", "frameShadow": "QFrame::Sunken"},
}
REQUIRED = {
    "QWidget": {"geometry", "windowTitle", "windowIcon", "font"},
    "QLabel": {"geometry", "text"},
    "QLineEdit": {"geometry"},
    "QPlainTextEdit": {"geometry"},
    "QPushButton": {"geometry", "text"},
    "QFrame": {"geometry", "frameShape", "frameShadow"},
}
DYNAMIC = {"imeName"}
FONT_FIELDS = {"family", "pointsize", "bold", "italic", "underline", "strikeout"}
# The icon is a resource of the program's, named as Windows finds it.
ICON_PREFIX = ":/"


class FormError(Exception):
    pass


@dataclass
class Control:
    kind: str
    ui_class: str
    name: str
    id: int
    rect: tuple
    text: str
    tab: int  # -1: not a tab stop
    accessible_name: str = ""
    ime_name: str = ""
    default_button: bool = False


@dataclass
class Form:
    caption: str
    width: int
    height: int
    icon: str
    font_family: str
    font_pixel_height: int
    controls: list = field(default_factory=list)


class Reader:
    def __init__(self, path):
        self.path = path

    def fail(self, element, message):
        where = element.tag if element is not None else "form"
        name = element.get("name") if element is not None else None
        if name:
            where += f" {name!r}"
        raise FormError(f"{self.path}: {where}: {message}")

    def only(self, element, allowed_children, allowed_attributes=()):
        for attribute in element.attrib:
            if attribute not in allowed_attributes:
                self.fail(element, f"unknown attribute {attribute!r}")
        for child in element:
            if child.tag not in allowed_children:
                self.fail(element, f"unknown element <{child.tag}>")

    def one(self, element, tag):
        found = element.findall(tag)
        if len(found) != 1:
            self.fail(element, f"needs exactly one <{tag}>, has {len(found)}")
        return found[0]

    def text(self, element, tag):
        node = self.one(element, tag)
        self.only(node, ())
        return node.text or ""

    def integer(self, element, tag):
        value = self.text(element, tag)
        try:
            return int(value)
        except ValueError:
            self.fail(element, f"<{tag}> is not an integer: {value!r}")

    def value(self, prop):
        """A property's value as text, checked against its one kind of value."""
        children = list(prop)
        if len(children) != 1:
            self.fail(prop, f"needs one value, has {len(children)}")
        node = children[0]
        if node.tag == "string":
            self.only(node, (), ("notr",))
            return node.text or ""
        if node.tag in ("bool", "enum", "cstring", "number"):
            self.only(node, ())
            return node.text or ""
        if node.tag == "rect":
            self.only(node, ("x", "y", "width", "height"))
            return tuple(self.integer(node, k) for k in ("x", "y", "width", "height"))
        if node.tag == "font":
            self.only(node, FONT_FIELDS)
            return node
        if node.tag == "iconset":
            self.only(node, ("normaloff",), ("resource",))
            normal_node = self.one(node, "normaloff")
            self.only(normal_node, ())
            normal = normal_node.text or ""
            # Designer repeats the picture after it; anything else would be a second picture.
            for extra in ((node.text or "").strip(), (normal_node.tail or "").strip()):
                if extra not in ("", normal):
                    self.fail(prop, f"an icon with more than its normal picture: {extra!r}")
            return normal
        self.fail(prop, f"unknown kind of value <{node.tag}>")

    def properties(self, widget):
        cls = widget.get("class")
        known = PROPERTIES[cls]
        found = {}
        for prop in widget.findall("property"):
            name = prop.get("name")
            self.only(prop, ("string", "bool", "enum", "cstring", "number", "rect", "font", "iconset"),
                      ("name", "stdset"))
            if name not in known:
                self.fail(prop, f"the Windows window does not know the property {name!r} of a {cls}")
            if (prop.get("stdset") == "0") != (name in DYNAMIC):
                self.fail(prop, "stdset=\"0\" belongs to dynamic properties only, and they need it")
            if name in found:
                self.fail(prop, "given twice")
            value = self.value(prop)
            if known[name] is not FIXED and value != known[name]:
                self.fail(prop, f"only {known[name]} can be shown, not {value!r}")
            found[name] = value
        for name in sorted(REQUIRED[cls] - found.keys()):
            self.fail(widget, f"has no {name!r}")
        return found

    def font(self, node):
        for flag in ("bold", "italic", "underline", "strikeout"):
            if node.find(flag) is not None and self.text(node, flag) != "false":
                self.fail(node, f"the form's font is {flag}; the Windows window has no such font")
        points = self.integer(node, "pointsize")
        return self.text(node, "family"), round(points * DESIGN_DPI / POINTS_PER_INCH)

    def tab_order(self, root):
        """The form's tabstops element, if any, and the names in it in order."""
        tabstops = root.find("tabstops")
        tab_order = []
        if tabstops is not None:
            self.only(tabstops, ("tabstop",))
            for stop in tabstops.findall("tabstop"):
                self.only(stop, ())
                tab_order.append(stop.text or "")
        return tabstops, tab_order

    def no_connections(self, root):
        """Resource includes are allowed and unused; signal connections are refused."""
        for node in root.findall("resources"):
            self.only(node, ("include",))
            for include in node:
                self.only(include, (), ("location",))
        for node in root.findall("connections"):
            if len(node):
                self.fail(node, "the Windows window makes no signal connections of a form's")

    def read(self):
        root = ElementTree.parse(self.path).getroot()
        if root.tag != "ui":
            self.fail(root, "is not a Designer form")
        self.only(root, ("class", "widget", "tabstops", "resources", "connections"), ("version",))
        self.text(root, "class")
        form = self.one(root, "widget")
        self.only(form, ("property", "widget"), ("class", "name"))
        if form.get("class") != "QWidget":
            self.fail(form, f"the window must be a QWidget, not a {form.get('class')}")
        props = self.properties(form)
        family, pixels = self.font(props["font"])
        icon = props["windowIcon"]
        if not icon.startswith(ICON_PREFIX) or not icon[len(ICON_PREFIX):].isidentifier():
            self.fail(form, f"the icon {icon!r} is no resource name")
        _, _, width, height = props["geometry"]
        result = Form(props["windowTitle"], width, height, icon[len(ICON_PREFIX):], family, pixels)

        tabstops, tab_order = self.tab_order(root)
        self.no_connections(root)

        widgets = form.findall("widget")
        names = [w.get("name") for w in widgets]
        buddies = {}
        for index, widget in enumerate(widgets):
            self.only(widget, ("property",), ("class", "name"))
            cls, name = widget.get("class"), widget.get("name")
            if cls not in KINDS:
                self.fail(widget, f"the Windows window has no control for {cls}")
            if not name or not name.isidentifier() or names.count(name) > 1:
                self.fail(widget, "needs a name of its own")
            props = self.properties(widget)
            text = props.get("plainText", props.get("text", ""))
            if cls == "QPlainTextEdit":
                text = text.replace("\r\n", "\n").replace("\n", "\r\n")
            if "buddy" in props:
                if props["buddy"] not in names:
                    self.fail(widget, f"its buddy {props['buddy']!r} is not a control of the form")
                buddies[props["buddy"]] = text
            result.controls.append(Control(
                kind=KINDS[cls], ui_class=cls, name=name, id=FIRST_ID + index, rect=props["geometry"], text=text,
                tab=tab_order.index(name) if name in tab_order else -1,
                accessible_name=props.get("accessibleName", ""), ime_name=props.get("imeName", ""),
                default_button=props.get("autoDefault") == "true" or props.get("default") == "true"))
        for name in tab_order:
            if name not in names:
                self.fail(tabstops, f"tab stop {name!r} is not a control of the form")
        # A label names the control it is the buddy of, as Qt's accessibility does.
        for control in result.controls:
            if not control.accessible_name:
                control.accessible_name = buddies.get(control.name, "")
        return result


def read_form(path):
    """The form as the Windows window shows it; raises FormError on what it cannot show."""
    return Reader(path).read()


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
            raise FormError(f"character U+{code:X} outside the basic plane")
        elif ch in CONTROL_ESCAPES:
            out.append(CONTROL_ESCAPES[ch])
        elif code < 0xA0:
            raise FormError(f"control character U+{code:04X} in a text")
        else:
            out.append(f"\\u{code:04X}")
    return 'L"' + "".join(out) + '"'


def header(form):
    rows = []
    for c in form.controls:
        left, top, width, height = c.rect
        rows.append(f'    {{FormControlKind::{c.kind}, "{c.name}", {c.id}, {left}, {top}, {width}, {height}, '
                    f"{wide(c.text)}, {c.tab}, {wide(c.accessible_name)}, {wide(c.ime_name)}, "
                    f"{'true' if c.default_button else 'false'}}},")
    return "".join([
        "// Generated from Unit1.ui by FormLayoutFromUi.py at build time; edit the form, not this.\n",
        "#pragma once\n\n#include \"FormLayout.h\"\n\n",
        "inline constexpr FormControl Unit1Controls[] = {\n",
        "\n".join(rows) + "\n};\n\n",
        "inline constexpr FormDescription Unit1Form{\n",
        f"    {wide(form.caption)}, {form.width}, {form.height}, {wide(form.icon)},\n",
        f"    {wide(form.font_family)}, {-form.font_pixel_height},\n",
        "    Unit1Controls, sizeof Unit1Controls / sizeof Unit1Controls[0]};\n",
    ])


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: FormLayoutFromUi.py FORM.ui OUTPUT.h")
    try:
        text = header(read_form(sys.argv[1]))
    except FormError as error:
        sys.exit(f"FormLayoutFromUi.py: {error}")
    except ElementTree.ParseError as error:
        sys.exit(f"FormLayoutFromUi.py: {sys.argv[1]}: {error}")
    with open(sys.argv[2], "w", encoding="ascii") as out:
        out.write(text)


if __name__ == "__main__":
    main()
