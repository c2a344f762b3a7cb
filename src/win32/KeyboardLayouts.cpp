/*
 * Asks the system afresh on every call and keeps no state of its own; the active layout is read
 * and switched for the calling thread.
 */
#include "KeyboardLayouts.h"

#include <imm.h>

bool SystemKeyboardLayouts::FarEast() const
{
    return GetSystemMetrics(SM_DBCSENABLED) != 0;
}

std::vector<HKL> SystemKeyboardLayouts::Installed() const
{
    std::vector<HKL> layouts(static_cast<std::size_t>(GetKeyboardLayoutList(0, nullptr)));
    // The first call only counts; this one fills the list and trims it to the handles copied.
    layouts.resize(static_cast<std::size_t>(GetKeyboardLayoutList(static_cast<int>(layouts.size()), layouts.data())));
    return layouts;
}

std::wstring SystemKeyboardLayouts::ImeDescription(HKL layout) const
{
    if (!ImmIsIME(layout))
        return {};
    // The extra place holds the terminating zero: a description of 10 characters gets a buffer of
    // 11.
    std::wstring text(static_cast<std::size_t>(ImmGetDescriptionW(layout, nullptr, 0)) + 1, L'\0');
    text.resize(ImmGetDescriptionW(layout, text.data(), static_cast<UINT>(text.size())));
    return text;
}

HKL SystemKeyboardLayouts::Active() const
{
    return GetKeyboardLayout(0);
}

void SystemKeyboardLayouts::Activate(HKL layout)
{
    ActivateKeyboardLayout(layout, 0);
}
