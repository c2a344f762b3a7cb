#include "Unit1.h"

#include "DesignedFont.h"
#include "EnterPresses.h"
#include "FormPlacement.h"
#include "MemoBox.h"
#include "PacedMemo.h"
#include "ProgramIcon.h"
#include "RuleAccessibility.h"
#include "TApplication.h"
#include "WindowAccessibility.h"
#include "ui_Unit1.h"

TForm1::TForm1(Notice *boxes, QWidget *parent)
    : QWidget(parent),
      ui(std::make_unique<Ui::TForm1>()),
      components_(&TApplication::ProcessMessages, boxes, this)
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
    shown_ = &PacedMemo::Of(*ui->Memo2);
    response_ = &PacedMemo::Of(*ui->Memo3);
    UseDesignedPixelFont(*this);
    new FormPlacement(this, designedOuterSize);
    ui->Memo1->setFocus();
    connect(ui->Button1, &QPushButton::clicked, this, [this] { Button1Click(ui->Button1); });
    PressOnEnter(*ui->Button1);
    components_.Create(*this, &TApplication::ShowException);
}

TForm1::~TForm1()
{
    // Controls first; the components then go in their own order.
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
    components_.Start(LineEditBox(*ui->Edit1), LineEditBox(*ui->Edit2), LineEditBox(*ui->Edit3));
}

void TForm1::Button1Click(QObject *)
{
    components_.Send(MemoBox(*ui->Memo1));
}

void TForm1::IdUDPServer1UDPRead(TIdUDPServer *, IdMemoryStream &AData, TIdSocketHandle &ABinding)
{
    components_.Answer(AData, ABinding, *shown_, *response_);
}
