#!/usr/bin/python3
"""The layout generator: Unit1.ui becomes the table the Windows window is built
from, and anything in a form it does not know stops the build.

usage: layout_generator_test.py FormLayoutFromUi.py Unit1.ui
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

GENERATOR, FORM = sys.argv[1], sys.argv[2]


def generate(form_text):
    with tempfile.TemporaryDirectory() as tmp:
        form, header = os.path.join(tmp, "form.ui"), os.path.join(tmp, "layout.h")
        with open(form, "w", encoding="utf-8") as f:
            f.write(form_text)
        done = subprocess.run([sys.executable, GENERATOR, form, header], capture_output=True, text=True)
        text = None
        if done.returncode == 0:
            with open(header, encoding="ascii") as f:
                text = f.read()
        return done.returncode, text, done.stderr


WIDE = r'(L"(?:[^"\\]|\\.)*")'


def rows(header):
    """(kind, name, id, left, top, width, height, text, tab, accessible name, input method, default) of every row."""
    pattern = (r'\{FormControlKind::(\w+), "(\w+)", (\d+), (\d+), (\d+), (\d+), (\d+), ' + WIDE
               + r', (-?\d+), ' + WIDE + ", " + WIDE + r", (true|false)\}")
    return re.findall(pattern, header)


KOREAN_IME = r'L"\uD55C\uAD6D\uC5B4 \uC785\uB825 \uC2DC\uC2A4\uD15C (IME 2000)"'  # 한국어 입력 시스템 (IME 2000)


class Generator(unittest.TestCase):
    def setUp(self):
        with open(FORM, encoding="utf-8") as f:
            self.form = f.read()

    def test_the_form_becomes_one_row_per_control_in_its_order(self):
        rc, header, err = generate(self.form)
        self.assertEqual(rc, 0, err)
        got = rows(header)
        self.assertEqual([r[1] for r in got], ["Label1", "Label2", "Bevel1", "Label4", "Memo1", "Edit1", "Edit2",
                                               "Button1", "Edit3", "Memo2", "Memo3"])
        memo1 = got[4]
        self.assertEqual(memo1[0], "Memo")
        self.assertEqual(memo1[2:7], ("104", "8", "57", "197", "89"))
        self.assertEqual(memo1[7], r'L"\uC1A1\uC2E0 \uB0B4\uC6A9\r\n"')  # 송신 내용 and its line break as CR LF
        # Accessible names: the memos' own, the edits' from the labels that are their buddies.
        names = {r[1]: r[9] for r in got}
        self.assertEqual(names["Memo1"], r'L"\uC1A1\uC2E0 \uB0B4\uC6A9"')  # 송신 내용
        self.assertEqual(names["Edit1"], r'L"\uB300\uC0C1 \uC544\uC774\uD53C"')  # 대상 아이피
        self.assertEqual(names["Edit3"], r'L"\uC11C\uBC84 \uD3EC\uD2B8"')  # 서버 포트
        self.assertEqual(names["Button1"], 'L""')
        # Every edit box and text box asks for the Korean input method; nothing else does.
        self.assertEqual({r[1] for r in got if r[10] == KOREAN_IME},
                         {"Memo1", "Edit1", "Edit2", "Edit3", "Memo2", "Memo3"})
        self.assertEqual({r[1] for r in got if r[10] not in (KOREAN_IME, 'L""')}, set())
        self.assertEqual([r[1] for r in sorted((r for r in got if r[8] != "-1"), key=lambda r: int(r[8]))],
                         ["Memo1", "Edit1", "Edit2", "Button1", "Edit3", "Memo2", "Memo3"])
        self.assertEqual(got[2][0], "Rule")
        self.assertIn(r'L"Form1", 224, 446, L"MAINICON",' + "\n" + r'    L"\uAD74\uB9BC\uCCB4", -12,', header)

    def test_what_the_windows_window_cannot_show_stops_the_build(self):
        cases = {
            "an unknown control class": ('class="QLineEdit" name="Edit3"', 'class="QSpinBox" name="Edit3"'),
            "a bold font": ("<bold>false</bold>", "<bold>true</bold>"),
            "a tab stop that is no control": ("<tabstop>Memo3</tabstop>", "<tabstop>Memo9</tabstop>"),
            "a raised rule": ("QFrame::Sunken", "QFrame::Raised"),
            "a control without a place": ('<widget class="QLabel" name="Label2">\n   <property name="geometry">',
                                          '<widget class="QLabel" name="Label2">\n   <property name="nogeometry">'),
            "a property it does not know": ('<property name="text"><string>9999</string></property>',
                                            '<property name="text"><string>9999</string></property>'
                                            '<property name="toolTip"><string>port</string></property>'),
            "an attribute it does not know": ('<widget class="QPushButton" name="Button1">',
                                              '<widget class="QPushButton" name="Button1" hidden="true">'),
            "an element it does not know": ("<tabstops>", "<layoutdefault spacing=\"6\" margin=\"11\"/>\n <tabstops>"),
            "a form without a title": ('<property name="windowTitle"><string>Form1</string></property>', ""),
            "a form without an icon": ('<property name="windowIcon">', '<property name="windowIconText">'),
            "a label naming no control": ("<cstring>Edit1</cstring>", "<cstring>Edit9</cstring>"),
            "a text box that scrolls": ("<enum>Qt::ScrollBarAlwaysOff</enum>", "<enum>Qt::ScrollBarAsNeeded</enum>"),
            "an input method given as a property of Qt's own": ('name="imeName" stdset="0"', 'name="imeName"'),
            "a control without a name": ('<widget class="QLineEdit" name="Edit2">', '<widget class="QLineEdit">'),
            "two controls of one name": ('<widget class="QLineEdit" name="Edit2">', '<widget class="QLineEdit" name="Edit1">'),
            "a signal connection": ("<connections/>", "<connections><connection/></connections>"),
            "a form that is not well-formed": ('<ui version="4.0">', '<uix version="4.0">'),
        }
        for what, (old, new) in cases.items():
            with self.subTest(what):
                self.assertIn(old, self.form)
                rc, header, err = generate(self.form.replace(old, new, 1))
                self.assertNotEqual(rc, 0, f"{what} went through")
                self.assertIn("FormLayoutFromUi.py:", err)
                # It names the file, and says which element, not a traceback.
                self.assertIn("form.ui", err)
                self.assertNotIn("Traceback", err)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
