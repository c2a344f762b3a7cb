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
};

struct FormDescription {
    const wchar_t *caption;
    int width, height;  // outer size
    const wchar_t *fontFace;
    int fontHeight;  // LOGFONT height: negative means character height without internal leading
    const FormControl *controls;
    std::size_t count;

    const FormControl *begin() const { return controls; }
    const FormControl *end() const { return controls + count; }
};
