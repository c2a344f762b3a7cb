#include "PacedMemo.h"

#include "../core/form/LineBreaks.h"

#include <QScreen>
#include <QTextDocument>

PacedMemo &PacedMemo::Of(QPlainTextEdit &memo)
{
    if (auto *found = const_cast<PacedMemo *>(Find(memo)))
        return *found;
    return *new PacedMemo(memo);
}

const PacedMemo *PacedMemo::Find(const QPlainTextEdit &memo)
{
    // The pacer is the box's own child, so it goes with the box.
    return memo.findChild<PacedMemo *>(QString(), Qt::FindDirectChildrenOnly);
}

PacedMemo::PacedMemo(QPlainTextEdit &memo)
    : QObject(&memo), memo_(memo),
      paced_({[this] { return shownText(); },
              [this](const std::u16string &crlf) {
                  memo_.setPlainText(
                      QString::fromStdU16String(crlf).replace(QLatin1String("\r\n"), QLatin1String("\n")));
              },
              [this](std::chrono::milliseconds delay) { frame_.start(delay); }},
             PacedText::FrameOf(memo.screen() ? memo.screen()->refreshRate() : 0))
{
    frame_.setSingleShot(true);
    frame_.setTimerType(Qt::PreciseTimer);
    connect(&frame_, &QTimer::timeout, this, [this] { paced_.FrameDue(); });
    // Every edit, the user's and the program's, and undo and redo too.
    connect(memo.document(), &QTextDocument::contentsChanged, this, [this] { paced_.ShownChanged(); });
}

std::u16string PacedMemo::shownText() const
{
    // The document's own text: a paragraph or line separator wherever the
    // box shows a break (every CR, LF and CR LF put in became one), and
    // every other character as it was put in (plain text would turn a
    // no-break space into a blank).
    std::u16string text = memo_.document()->toRawText().toStdU16String();
    for (char16_t &c : text)
        if (c == u'\u2029' || c == u'\u2028')
            c = u'\n';
    return JoinBoxLines(text, LinesBetween(text, u'\n'));
}
