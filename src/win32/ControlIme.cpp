#include "ControlIme.h"

ControlIme::ControlIme(std::wstring imeName, KeyboardLayouts &layouts)
    : imeName_(std::move(imeName)), layouts_(layouts), default_(layouts.Active())
{
}

void ControlIme::Entered()
{
    if (imeName_.empty() || !layouts_.FarEast())
        return;
    // Looked up on every entry: input methods come and go while the program runs.
    for (HKL layout : layouts_.Installed()) {
        if (layouts_.ImeDescription(layout) == imeName_) {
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
