#include "MessageDialog.h"

#include "../core/form/MessageBoxLayout.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Room for a window manager's frame before it has framed the box.
const QMargins AssumedFrame(8, 32, 8, 8);

// The text with a line break wherever a line is wider than `width`: at a
// blank where there is one, anywhere where there is none.
QString wrapped(const QString &text, const QFont &font, int width)
{
    QStringList out;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        out << (lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')));
    }
    return out.join(QLatin1Char('\n'));
}

QMargins frameEstimate()
{
    // Boxes get the same frame as the program's windows already on screen.
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        QMargins m = window->isVisible() ? window->frameMargins() : QMargins();
        if (!m.isNull())
            return m;
    }
    return AssumedFrame;
}

} // namespace

MessageDialog::MessageDialog(const QString &title, const QString &text)
    : text_(new QLabel), scroll_(new QScrollArea)
{
    setWindowTitle(title);
    text_->setTextFormat(Qt::PlainText);
    text_->setTextInteractionFlags(Qt::TextInteractionFlags(
        style()->styleHint(QStyle::SH_MessageBox_TextInteractionFlags, nullptr, this)));
    text_->setAccessibleName(text);  // the text itself, not where it was wrapped

    scroll_->setWidget(text_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setBackgroundRole(QPalette::Window);
    scroll_->viewport()->setAutoFillBackground(false);
    text_->setAutoFillBackground(false);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->setCenterButtons(style()->styleHint(QStyle::SH_MessageBox_CenterButtons, nullptr, this));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    ok->setFocus();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll_);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    fit(text);
}

void MessageDialog::fit(const QString &text)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
    const QMargins frame = frameEstimate();
    const QMargins margins = layout()->contentsMargins();

    MessageBoxLayout::Room room;
    room.workArea = {area.left(), area.top(), area.width(), area.height()};
    room.frame = {frame.left(), frame.top(), frame.right(), frame.bottom()};
    room.contents = {margins.left(), margins.top(), margins.right(), margins.bottom()};
    room.spacing = layout()->spacing();
    room.buttonRowHeight = layout()->itemAt(1)->sizeHint().height();
    room.scrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
    room.blankWidth = text_->fontMetrics().horizontalAdvance(QLatin1Char(' '));

    text_->setText(wrapped(text, text_->font(), MessageBoxLayout::WrapWidth(room)));
    text_->adjustSize();
    const MessageBoxLayout::View view = MessageBoxLayout::TextView(room, text_->width(), text_->height());
    scroll_->setVerticalScrollBarPolicy(view.scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    scroll_->setFixedSize(view.width, view.height);
    adjustSize();

    const QSize outer = size().grownBy(frame);
    int left = 0, top = 0;
    MessageBoxLayout::Centre(room.workArea, outer.width(), outer.height(), left, top);
    move(left, top);
}
