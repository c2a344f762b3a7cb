#pragma once

#include "ControlIme.h"
#include "FormWindow.h"
#include "KeyboardLayouts.h"
#include "ModalMessageBox.h"
#include "PacedEdit.h"
#include "UiSynchronizer.h"

#include "../core/exchange/ReceiveAndAnswer.h"
#include "../core/exchange/SendAndAwait.h"
#include "../core/form/FormEventPass.h"
#include "../core/udp/IdUDPClient.h"
#include "../core/udp/IdUDPServer.h"

// The program's one window on Windows: a client half that sends Memo1 and
// reports the reply, and a server half that shows what arrives and answers
// with Memo3. Its layout is the form's (Unit1.ui).
class TForm1 {
public:
    TForm1();
    ~TForm1();
    TForm1(const TForm1 &) = delete;
    TForm1 &operator=(const TForm1 &) = delete;

    // From here on, message boxes belong to the form.
    void show()
    {
        window_.Show();
        boxes_.Own(window_.Handle());
    }

    void FormCreate(TForm1 *Sender);
    void Button1Click(HWND Sender);
    void IdUDPServer1UDPRead(TIdUDPServer *Sender, IdMemoryStream &AData, TIdSocketHandle &ABinding);

private:
    ModalMessageBox boxes_;
    UiSynchronizer synchronizer_;
    FormEventPass events_;
    SendAndAwait sendAndAwait_;
    ReceiveAndAnswer receiveAndAnswer_;
    SystemKeyboardLayouts layouts_;
    ControlIme ime_;
    FormWindow window_;
    PacedEdit shown_;     // Memo2, paced: datagrams may come faster than the screen shows them
    PacedEdit response_;  // Memo3, read once per datagram

public:
    TIdUDPClient IdUDPClient1;
    TIdUDPServer IdUDPServer1;
};
