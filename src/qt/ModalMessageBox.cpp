#include "ModalMessageBox.h"

#include "MessageDialog.h"
#include "TApplication.h"

#include "../core/form/MessageBoxLayout.h"

#include <QWidget>

void ModalMessageBox::Show(const std::u16string &text)
{
    const std::u16string_view shown = MessageBoxLayout::Shown(text);
    // An owner not yet shown has no window for the box to belong to.
    QWidget *owner = owner_ && owner_->isVisible() ? owner_ : nullptr;
    MessageDialog box(owner, TApplication::Title(),
                      QString::fromUtf16(shown.data(), static_cast<qsizetype>(shown.size())));
    box.exec();
}
