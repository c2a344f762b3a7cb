#include "ModalMessageBox.h"

#include "TApplication.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

void ModalMessageBox::Show(const QString &text)
{
    qsizetype end = text.indexOf(QChar(0));
    QMessageBox box(QMessageBox::NoIcon, TApplication::Title(), end < 0 ? text : text.left(end),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.ensurePolished();
    box.adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        box.move(screen->availableGeometry().center() - box.rect().center());
    box.exec();
}
