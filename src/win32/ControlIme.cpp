#include "ControlIme.h"

ControlIme::ControlIme(KeyboardLayouts &layouts) : layouts_(layouts), default_(layouts.Active())
{
}

void ControlIme::Entered(const std::wstring &imeName)
{
    if (imeName.empty() || !layouts_.FarEast())
        return;
    // Looked up on every entry: input methods come and go while the program runs.
    for (HKL layout : layouts_.Installed()) {
        if (layouts_.ImeDescription(layout) == imeName) {
            layouts_.Activate(layout);
            switched_ = true;
            return;
        }
    }
}

void ControlIme::Left()
{
    if (!switched_)
        return;
    layouts_.Activate(default_);
    switched_ = false;
}
