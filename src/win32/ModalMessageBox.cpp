#include "ModalMessageBox.h"

#include "MessageDialog.h"
#include "TApplication.h"

void ModalMessageBox::Show(const std::u16string &text)
{
    HWND owner = owner_ && IsWindow(owner_) ? owner_ : nullptr;
    // The box disables its owner, which takes the focus away from the
    // owner's controls: it goes back to the one that had it.
    HWND focus = GetFocus();
    if (!owner || !focus || !IsChild(owner, focus))
        focus = nullptr;
    MessageDialog::Show(owner, TApplication::Title(), text);
    if (focus && IsWindow(focus))
        SetFocus(focus);
}
