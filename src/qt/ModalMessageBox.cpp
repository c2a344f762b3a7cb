#include "ModalMessageBox.h"

#include "MessageDialog.h"
#include "TApplication.h"

#include "../core/form/MessageBoxLayout.h"

void ModalMessageBox::Show(const std::u16string &text)
{
    const std::u16string_view shown = MessageBoxLayout::Shown(text);
    MessageDialog box(TApplication::Title(), QString::fromUtf16(shown.data(), static_cast<qsizetype>(shown.size())));
    box.exec();
}
