#include "PacedMemo.h"

#include "MemoBox.h"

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
    : QObject(&memo),
      paced_({[&memo] { return ReadMemo(memo); }, [&memo](const std::u16string &crlf) { WriteMemo(memo, crlf); },
              [this](std::chrono::milliseconds delay) { frame_.start(delay); }},
             PacedText::FrameOf(memo.screen() ? memo.screen()->refreshRate() : 0))
{
    frame_.setSingleShot(true);
    frame_.setTimerType(Qt::PreciseTimer);
    connect(&frame_, &QTimer::timeout, this, [this] { paced_.FrameDue(); });
    // Every edit, the user's and the program's, and undo and redo too.
    connect(memo.document(), &QTextDocument::contentsChanged, this, [this] { paced_.ShownChanged(); });
}
