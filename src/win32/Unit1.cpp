#include "Unit1.h"

#include "EditBox.h"
#include "TApplication.h"
#include "Unit1Layout.h"

#include "../core/exchange/UdpBindingPeer.h"
#include "../core/exchange/UdpClientEndpoint.h"
#include "../core/form/FormStartup.h"

TForm1::TForm1()
    : events_(&TApplication::ProcessMessages, synchronizer_),
      sendAndAwait_(events_, boxes_),
      receiveAndAnswer_(events_),
      ime_(layouts_),
      window_(Unit1Form),
      shown_(window_.Control("Memo2")),
      response_(window_.Control("Memo3")),
      IdUDPServer1(synchronizer_)
{
    window_.OnClick("Button1", [this] { Button1Click(window_.Control("Button1")); });
    window_.OnChange("Memo2", [this] { shown_.TextChanged(); });
    window_.OnChange("Memo3", [this] { response_.TextChanged(); });
    // Each edit box and text box asks for the input method the form names for it.
    window_.OnEditFocus([this](const FormControl &control, bool entered) {
        entered ? ime_.Entered(control.imeName) : ime_.Left();
    });
    IdUDPServer1.OnUDPRead = [this](TIdUDPServer *sender, IdMemoryStream &data, TIdSocketHandle &binding) {
        IdUDPServer1UDPRead(sender, data, binding);
    };

    try {
        FormCreate(this);
    } catch (const std::exception &error) {
        TApplication::ShowException(error);
    }
}

TForm1::~TForm1()
{
    // Controls first; no message is processed from here on, so no read
    // handler can reach them. The server then withdraws any pending hand-off
    // and joins its listener, and the client's socket closes last.
    window_.Destroy();
}

void TForm1::FormCreate(TForm1 *)
{
    FormStartup::Run(EditBox(window_.Control("Edit1")), EditBox(window_.Control("Edit2")),
                     EditBox(window_.Control("Edit3")), IdUDPClient1, IdUDPServer1, boxes_);
}

void TForm1::Button1Click(HWND)
{
    EditBox source(window_.Control("Memo1"));
    UdpClientEndpoint client(IdUDPClient1, &synchronizer_);
    sendAndAwait_.Run(source, client);
}

void TForm1::IdUDPServer1UDPRead(TIdUDPServer *, IdMemoryStream &AData, TIdSocketHandle &ABinding)
{
    UdpBindingPeer sender(ABinding);
    receiveAndAnswer_.Run(AData.ReadRemainingInPlace(), shown_, response_, sender);
}
