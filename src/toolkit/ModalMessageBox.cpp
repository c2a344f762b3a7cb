/*
 * Blocks in a modal dialog showing the text up to its first null character.
 */
#include "ModalMessageBox.h"

#include "MessageDialog.h"
#include "TApplication.h"

void ModalMessageBox::Show(const QString &text)
{
    qsizetype end = text.indexOf(QChar(0));
    MessageDialog box(TApplication::Title(), end < 0 ? text : text.left(end));
    box.exec();
}
