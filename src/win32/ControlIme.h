#pragma once

#include "KeyboardLayouts.h"

#include <string>

// The input method of the control that has the focus, where it names one:
// on an East Asian system where an input method of that description is
// installed, it is switched on when the control gets the focus, and the
// layout that was active when the window was made comes back when the
// control loses it. Elsewhere, or when none of that name is installed,
// nothing changes.
class ControlIme {
public:
    explicit ControlIme(KeyboardLayouts &layouts);

    void Entered(const std::wstring &imeName);
    void Left();

private:
    KeyboardLayouts &layouts_;
    HKL default_;
    bool switched_ = false;
};
