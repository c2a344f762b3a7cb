#include "Unit1.h"

#include "EditBox.h"
#include "TApplication.h"
#include "Unit1Layout.h"

TForm1::TForm1()
    : ime_(layouts_),
      window_(Unit1Form),
      shown_(window_.Control("Memo2")),
      response_(window_.Control("Memo3")),
      components_(&TApplication::ProcessMessages, nullptr)
{
    window_.OnClick("Button1", [this] { Button1Click(window_.Control("Button1")); });
    window_.OnChange("Memo2", [this] { shown_.TextChanged(); });
    window_.OnChange("Memo3", [this] { response_.TextChanged(); });
    // Each edit box and text box asks for the input method the form names for it.
    window_.OnEditFocus(
        [this](const FormControl &control, bool entered) { entered ? ime_.Entered(control.imeName) : ime_.Left(); });
    components_.Create(*this, &TApplication::ShowException);
}

TForm1::~TForm1()
{
    // Controls first; the components then go in their own order.
    window_.Destroy();
}

void TForm1::FormCreate(TForm1 *)
{
    components_.Start(EditBox(window_.Control("Edit1")), EditBox(window_.Control("Edit2")),
                      EditBox(window_.Control("Edit3")));
}

void TForm1::Button1Click(HWND)
{
    components_.Send(EditBox(window_.Control("Memo1")));
}

void TForm1::IdUDPServer1UDPRead(TIdUDPServer *, IdMemoryStream &AData, TIdSocketHandle &ABinding)
{
    components_.Answer(AData, ABinding, shown_, response_);
}
