#include "MessageDialog.h"

#include "../core/form/MessageBoxCopy.h"
#include "../core/form/MessageBoxLayout.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <vector>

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
// blank where there is one, anywhere where there is none. `softBreaks` gets
// where, in the result, those breaks of the box's own are.
QString wrapped(const QString &text, const QFont &font, int width, QList<qsizetype> &softBreaks)
{
    QString out;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (qsizetype k = 0; k < paragraphs.size(); ++k) {
        const QString &paragraph = paragraphs[k];
        if (k > 0)
            out += QLatin1Char('\n');
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool first = true;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (!first) {
                softBreaks << out.size();
                out += QLatin1Char('\n');
            }
            out += paragraph.mid(line.textStart(), line.textLength());
            first = false;
        }
        layout.endLayout();
    }
    return out;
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

}  // namespace

// The box's text, selectable. The box wraps its lines itself, with line
// breaks of its own; nothing that leaves the label (the clipboard, the X11
// selection, its menu's Copy) carries them.
class MessageText : public QLabel {
public:
    MessageText()
    {
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Tab reaches the text; a click selects in it and leaves the focus on OK.
        setFocusPolicy(Qt::TabFocus);
    }

    // `text` as wrapped() made `wrappedText` of it, with its breaks at `softBreaks`.
    void setLines(const QString &text, const QString &wrappedText, const QList<qsizetype> &softBreaks)
    {
        text_ = text;
        setText(wrappedText);
        // Where each place of the label's text is in `text`. The label holds
        // a CR LF as one place, as it shows one break; a break of the box's
        // own is at no place of `text`.
        origin_.clear();
        std::size_t at = 0;
        for (qsizetype i = 0; i < wrappedText.size();) {
            origin_.push_back(at);
            const bool pair = wrappedText[i] == QLatin1Char('\r') && i + 1 < wrappedText.size()
                              && wrappedText[i + 1] == QLatin1Char('\n');
            for (const qsizetype end = i + (pair ? 2 : 1); i < end; ++i)
                at += std::binary_search(softBreaks.begin(), softBreaks.end(), i) ? 0 : 1;
        }
        origin_.push_back(at);
    }

    void copy() const { QGuiApplication::clipboard()->setText(copied()); }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->matches(QKeySequence::Copy)) {
            copy();
            return;
        }
        QLabel::keyPressEvent(event);
        offerSelection();
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        offerSelection();
    }

    void contextMenuEvent(QContextMenuEvent *event) override
    {
        // Qt's own words for a read-only text's menu, with the keys beside them.
        const auto item = [](const char *text, QKeySequence::StandardKey key) {
            return QCoreApplication::translate("QWidgetTextControl", text) + QLatin1Char('\t')
                   + QKeySequence(key).toString(QKeySequence::NativeText);
        };
        QMenu menu(this);
        QObject::connect(menu.addAction(item("&Copy", QKeySequence::Copy)), &QAction::triggered, this,
                         [this] { copy(); });
        QObject::connect(menu.addAction(item("Select All", QKeySequence::SelectAll)), &QAction::triggered, this,
                         [this] {
                             // Its places, not its characters: a CR LF is one.
                             setSelection(0, static_cast<int>(origin_.size() - 1));
                             offerSelection();
                         });
        menu.exec(event->globalPos());
    }

private:
    QString copied() const
    {
        MessageBoxCopy::Selection selected;
        if (hasSelectedText()) {
            const qsizetype start = selectionStart();
            selected = {unwrapped(start), unwrapped(start + selectedText().size())};
        }
        return QString::fromStdU16String(
            MessageBoxCopy::Copied(text_.toStdU16String(), selected, MessageBoxCopy::LineBreak::Lf));
    }

    // A place in the label as a place in the text itself.
    std::size_t unwrapped(qsizetype position) const
    {
        const auto last = static_cast<qsizetype>(origin_.size()) - 1;
        return origin_[static_cast<std::size_t>(std::clamp<qsizetype>(position, 0, last))];
    }

    // X11's selection: what a middle click pastes elsewhere.
    void offerSelection() const
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (clipboard->supportsSelection() && hasSelectedText())
            clipboard->setText(copied(), QClipboard::Selection);
    }

    QString text_;
    std::vector<std::size_t> origin_{0};
};

MessageDialog::MessageDialog(QWidget *owner, const QString &title, const QString &text)
    : QDialog(owner, owner ? OwnedBoxFlags : OwnBoxFlags),
      text_(new MessageText),
      scroll_(new QScrollArea)
{
    setWindowTitle(title);
    setAccessibleDescription(text);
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
    ok->setIcon(QIcon());  // a plain OK, as the stock box has

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll_);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Once the button is in the box: the box's focus starts there, and it
    // stays the box's default, for Enter, while the text has the focus.
    ok->setDefault(true);
    ok->setFocus();
    fit(text);
}

void MessageDialog::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+C with OK focused, as in the system's own box.
    if (event->matches(QKeySequence::Copy)) {
        text_->copy();
        return;
    }
    QDialog::keyPressEvent(event);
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

    QList<qsizetype> softBreaks;
    const QString shown = wrapped(text, text_->font(), MessageBoxLayout::WrapWidth(room), softBreaks);
    text_->setLines(text, shown, softBreaks);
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
