#include "MessageDialog.h"

#include "../core/form/MessageBoxLayout.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// Room for a window manager's frame before it has framed the box.
const QMargins AssumedFrame(8, 32, 8, 8);

// What a title bar may hold beside the title: window menu, minimise,
// maximise, close. Not every window manager leaves out what a box asks it
// to, so room is kept for all four.
constexpr int TitleBarButtons = 4;

// A box of the form's: no minimise or maximise of its own.
constexpr Qt::WindowFlags OwnedBoxFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
// A box on its own (before there is a form): an ordinary window that can be
// minimised and found again in the task bar, since nothing else is there.
constexpr Qt::WindowFlags OwnBoxFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                                        | Qt::WindowCloseButtonHint;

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

MessageDialog::MessageDialog(QWidget *owner, const QString &title, const QString &text)
    : QDialog(owner, owner ? OwnedBoxFlags : OwnBoxFlags), text_(new QLabel), scroll_(new QScrollArea)
{
    setWindowTitle(title);
    setAccessibleDescription(text);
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
    ok->setIcon(QIcon());  // a plain OK, as the stock box has

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll_);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Once the button is in the box: the box's focus starts there.
    ok->setFocus();
    fit(text);
}

int MessageDialog::titleWidth(QMargins frame) const
{
    // The window manager draws the title in a font of its own; the
    // platform's title font, bold as title bars mostly are, stands in.
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    if (font.weight() < QFont::Bold)
        font.setWeight(QFont::Bold);
    const int text = QFontMetrics(font).horizontalAdvance(windowTitle());
    return MessageBoxLayout::TitleBarWidth(text, {frame.left(), frame.top(), frame.right(), frame.bottom()},
                                           TitleBarButtons);
}

void MessageDialog::fit(const QString &text)
{
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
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
    room.minimumOuterWidth = titleWidth(frame);

    text_->setText(wrapped(text, text_->font(), MessageBoxLayout::WrapWidth(room)));
    text_->adjustSize();
    const MessageBoxLayout::View view = MessageBoxLayout::TextView(room, text_->width(), text_->height());
    scroll_->setVerticalScrollBarPolicy(view.scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    scroll_->setFixedSize(view.width, view.height);
    // Where the title widens the view, the text spans it as any view.
    text_->resize(std::max(text_->width(), view.width - (view.scrolls ? room.scrollBarWidth : 0)), text_->height());
    // Keys scroll a text that scrolls; one that does not is passed over.
    scroll_->setFocusPolicy(view.scrolls ? Qt::StrongFocus : Qt::NoFocus);
    adjustSize();

    const QSize outer = size().grownBy(frame);
    int left = 0, top = 0;
    MessageBoxLayout::Centre(room.workArea, outer.width(), outer.height(), left, top);
    move(left, top);
}
