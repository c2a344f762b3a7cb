#include "ModalMessageBox.h"

#include "MessageDialog.h"
#include "TApplication.h"

void ModalMessageBox::Show(const std::u16string &text)
{
    MessageDialog box(TApplication::Title(), QString::fromStdU16String(text.substr(0, text.find(u'\0'))));
    box.exec();
}
