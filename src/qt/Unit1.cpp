#include "Unit1.h"

#include "MemoBox.h"
#include "ui_Unit1.h"

#include "../core/exchange/UdpBindingPeer.h"
#include "../core/exchange/UdpClientEndpoint.h"
#include "../core/exchange/WireText.h"
#include "DesignedFont.h"
#include "FormPlacement.h"
#include "RuleAccessibility.h"
#include "TApplication.h"
#include "../core/form/StrToIntDef.h"

namespace {

constexpr int DefaultPort = 9999;
const QSize DesignedOuterSize(224, 446);

} // namespace

TForm1::TForm1(Notice *boxes, QWidget *parent)
    : QWidget(parent),
      boxes_(boxes ? *boxes : screenBoxes_),
      events_(synchronizer_),
      sendAndAwait_(events_, boxes_),
      receiveAndAnswer_(events_),
      ui(std::make_unique<Ui::TForm1>()),
      IdUDPServer1(synchronizer_)
{
    InstallRuleAccessibility();
    ui->setupUi(this);
    shown_ = std::make_unique<MemoBox>(*ui->Memo2);
    response_ = std::make_unique<MemoBox>(*ui->Memo3);
    UseDesignedPixelFont(*this);
    new FormPlacement(this, DesignedOuterSize);
    ui->Memo1->setFocus();
    connect(ui->Button1, &QPushButton::clicked, this, [this] { Button1Click(ui->Button1); });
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
    IdUDPClient1.Host = WireText::Encode(ui->Edit1->text().toStdU16String());
    IdUDPClient1.Port = StrToIntDef(ui->Edit2->text().toStdU16String(), DefaultPort);
    IdUDPServer1.DefaultPort = StrToIntDef(ui->Edit3->text().toStdU16String(), DefaultPort);
    try {
        IdUDPServer1.SetActive(true);
    } catch (...) {
        boxes_.Show(u"서버 실행 오류");
    }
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
    receiveAndAnswer_.Run(AData.ReadRemaining(), *shown_, *response_, sender);
}
