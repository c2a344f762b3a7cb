#include "ModalMessageBox.h"

#include "TApplication.h"
#include "WideText.h"

#include "../core/form/MessageBoxLayout.h"

#include <windows.h>

void ModalMessageBox::Show(const std::u16string &text)
{
    const std::wstring shown = ToWide(MessageBoxLayout::Shown(text));
    MessageBoxW(nullptr, shown.c_str(), ToWide(TApplication::Title()).c_str(), MB_OK | MB_TASKMODAL);
}
