#pragma once

#include "ControlIme.h"
#include "FormWindow.h"
#include "KeyboardLayouts.h"
#include "ModalMessageBox.h"
#include "PacedEdit.h"
#include "UiSynchronizer.h"

#include "../core/form/FormComponents.h"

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
        components_.ScreenBoxes().Own(window_.Handle());
    }

    void FormCreate(TForm1 *Sender);
    void Button1Click(HWND Sender);
    void IdUDPServer1UDPRead(TIdUDPServer *Sender, IdMemoryStream &AData, TIdSocketHandle &ABinding);

private:
    SystemKeyboardLayouts layouts_;
    ControlIme ime_;
    FormWindow window_;
    PacedEdit shown_;  // Memo2, paced: datagrams may come faster than the screen shows them
    PacedEdit response_;  // Memo3, read once per datagram
    // Last, so that it goes first once the controls have gone.
    FormComponents<UiSynchronizer, ModalMessageBox> components_;

public:
    TIdUDPClient &IdUDPClient1 = components_.IdUDPClient1;
    TIdUDPServer &IdUDPServer1 = components_.IdUDPServer1;
};
