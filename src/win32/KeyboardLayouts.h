#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The system's keyboard layouts as the per-control input method needs them.
class KeyboardLayouts {
public:
    virtual ~KeyboardLayouts() = default;
    // Whether the system runs an East Asian (double-byte) locale, where
    // input methods are chosen per control.
    virtual bool FarEast() const = 0;
    virtual std::vector<HKL> Installed() const = 0;
    // The description of the input method behind a layout; empty for a plain keyboard layout.
    virtual std::wstring ImeDescription(HKL layout) const = 0;
    virtual HKL Active() const = 0;
    virtual void Activate(HKL layout) = 0;
};

// The thread's own layouts, through GetKeyboardLayoutList and the input method manager.
class SystemKeyboardLayouts : public KeyboardLayouts {
public:
    bool FarEast() const override;
    std::vector<HKL> Installed() const override;
    std::wstring ImeDescription(HKL layout) const override;
    HKL Active() const override;
    void Activate(HKL layout) override;
};
