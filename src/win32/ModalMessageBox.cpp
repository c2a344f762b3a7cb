#include "ModalMessageBox.h"

#include "TApplication.h"
#include "WideText.h"

#include <windows.h>

void ModalMessageBox::Show(const std::u16string &text)
{
    const std::wstring shown = ToWide(std::u16string_view(text).substr(0, text.find(u'\0')));
    MessageBoxW(nullptr, shown.c_str(), ToWide(TApplication::Title()).c_str(), MB_OK | MB_TASKMODAL);
}
