#include "MessageDialog.h"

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

// Wide enough for a short message on one line, as a stock message box
// would keep it; longer lines wrap.
constexpr int PreferredTextWidth = 500;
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
    QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
    QMargins frame = frameEstimate();
    QMargins margins = layout()->contentsMargins();
    int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);

    // Everything around the text: frame, margins, and room for a scroll bar.
    int around = frame.left() + frame.right() + margins.left() + margins.right() + scrollBar;
    // A line keeps the blank it broke at, invisible but measured.
    around += text_->fontMetrics().horizontalAdvance(QLatin1Char(' '));
    int textWidth = qMax(1, qMin(PreferredTextWidth, area.width() - around));
    text_->setText(wrapped(text, text_->font(), textWidth));
    text_->adjustSize();

    QSize buttons = layout()->itemAt(1)->sizeHint();
    int chrome = frame.top() + frame.bottom() + margins.top() + margins.bottom() + layout()->spacing()
                 + buttons.height();
    int viewHeight = qMax(1, qMin(text_->height(), area.height() - chrome));
    bool scrolls = viewHeight < text_->height();
    scroll_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    scroll_->setFixedSize(text_->width() + (scrolls ? scrollBar : 0), viewHeight);
    adjustSize();

    // Centred, frame included.
    QSize outer = size().grownBy(frame);
    move(area.left() + (area.width() - outer.width()) / 2, area.top() + (area.height() - outer.height()) / 2);
}
