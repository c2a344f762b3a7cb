#pragma once

#include <cstddef>

// A window's layout as its form description gives it: the Windows window is
// built from this table, which is generated from the form at build time.
enum class FormControlKind { Label, Edit, Memo, Button, Rule };

struct FormControl {
    FormControlKind kind;
    const char *name;
    int id;
    int left, top, width, height;  // in the client area
    const wchar_t *text;
    int tabOrder;  // -1: not a tab stop
    const wchar_t *accessibleName;  // its own, or its label's; empty: none
    const wchar_t *imeName;  // the input method it asks for; empty: none
    bool defaultButton;  // a button that Enter presses wherever the focus is
};

struct FormDescription {
    const wchar_t *caption;
    int width, height;  // outer size
    const wchar_t *icon;  // the icon resource's name
    const wchar_t *fontFace;
    int fontHeight;  // LOGFONT height: negative means character height without internal leading
    const FormControl *controls;
    std::size_t count;

    const FormControl *begin() const { return controls; }
    const FormControl *end() const { return controls + count; }
};
