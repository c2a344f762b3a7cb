#pragma once

#include "ModalMessageBox.h"
#include "UiSynchronizer.h"

#include "../core/form/FormComponents.h"

#include <QWidget>

#include <memory>

class PacedMemo;

namespace Ui {
class TForm1;
}

// The program's one window: a client half that sends Memo1 and reports the
// reply, and a server half that shows what arrives and answers with Memo3.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    // `boxes` receives the window's message boxes; by default they are modal
    // boxes on screen that belong to the window once it is shown.
    explicit TForm1(Notice *boxes = nullptr, QWidget *parent = nullptr);
    ~TForm1() override;

    void FormCreate(QObject *Sender);
    void Button1Click(QObject *Sender);
    void IdUDPServer1UDPRead(TIdUDPServer *Sender, IdMemoryStream &AData, TIdSocketHandle &ABinding);

private:
    void releaseControls();

    std::unique_ptr<Ui::TForm1> ui;
    // Memo2 and Memo3 as the read step sees them, found once for every
    // datagram; each belongs to its box.
    PacedMemo *shown_ = nullptr;
    PacedMemo *response_ = nullptr;
    // Last, so that it goes first once the controls have gone.
    FormComponents<UiSynchronizer, ModalMessageBox> components_;

public:
    TIdUDPClient &IdUDPClient1 = components_.IdUDPClient1;
    TIdUDPServer &IdUDPServer1 = components_.IdUDPServer1;
};
