#include "Unit1.h"

#include "DesignedFont.h"
#include "EnterPresses.h"
#include "FormPlacement.h"
#include "MemoBox.h"
#include "ProgramIcon.h"
#include "RuleAccessibility.h"
#include "TApplication.h"
#include "WindowAccessibility.h"
#include "ui_Unit1.h"

#include "../core/exchange/UdpBindingPeer.h"
#include "../core/exchange/UdpClientEndpoint.h"
#include "../core/form/FormStartup.h"

TForm1::TForm1(Notice *boxes, QWidget *parent)
    : QWidget(parent),
      screenBoxes_(this),
      boxes_(boxes ? *boxes : screenBoxes_),
      events_(&TApplication::ProcessMessages, synchronizer_),
      sendAndAwait_(events_, boxes_),
      receiveAndAnswer_(events_),
      ui(std::make_unique<Ui::TForm1>()),
      IdUDPServer1(synchronizer_)
{
    InstallRuleAccessibility();
    InstallWindowAccessibility();
    ui->setupUi(this);
    // The form names the icon MAINICON, whose resource is its 32-pixel
    // picture alone; the window takes every size.
    if (QIcon icon = ProgramIcon(); !icon.isNull())
        setWindowIcon(icon);
    // The form gives the window's outer size as its own geometry.
    const QSize designedOuterSize = size();
    shown_ = std::make_unique<MemoBox>(*ui->Memo2);
    response_ = std::make_unique<MemoBox>(*ui->Memo3);
    UseDesignedPixelFont(*this);
    new FormPlacement(this, designedOuterSize);
    ui->Memo1->setFocus();
    connect(ui->Button1, &QPushButton::clicked, this, [this] { Button1Click(ui->Button1); });
    PressOnEnter(*ui->Button1);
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
    // Controls first; no event is processed from here on, so no read
    // handler can reach them. The server then withdraws any pending hand-off
    // and joins its listener, and the client's socket closes last.
    releaseControls();
}

void TForm1::releaseControls()
{
    const auto controls = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
        delete *it;
}

void TForm1::FormCreate(QObject *)
{
    FormStartup::Run(LineEditBox(*ui->Edit1), LineEditBox(*ui->Edit2), LineEditBox(*ui->Edit3), IdUDPClient1,
                     IdUDPServer1, boxes_);
}

void TForm1::Button1Click(QObject *)
{
    MemoBox source(*ui->Memo1);
    UdpClientEndpoint client(IdUDPClient1, &synchronizer_);
    sendAndAwait_.Run(source, client);
}

void TForm1::IdUDPServer1UDPRead(TIdUDPServer *, IdMemoryStream &AData, TIdSocketHandle &ABinding)
{
    UdpBindingPeer sender(ABinding);
    receiveAndAnswer_.Run(AData.ReadRemainingInPlace(), *shown_, *response_, sender);
}
