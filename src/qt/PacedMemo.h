#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPlainTextEdit>
#include <QScreen>
#include <QString>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

// Paces the replacements of a text box's whole text to the screen's frame
// rate. A replacement that comes a frame or more after the last one goes into
// the widget at once; one that comes sooner is kept and goes in when that
// frame has passed, so a burst of replacements costs one layout and one
// repaint per frame instead of one each. What is read back is always the
// latest replacement: Text() gives the kept one first. The widget's own text
// is read again only after its document has changed, so a box read once per
// datagram costs no copy of its whole text each time.
class PacedMemo : public QObject {
    Q_OBJECT
public:
    // The pacer of `memo`, made on first use; it lives as long as the memo.
    static PacedMemo &Of(QPlainTextEdit &memo)
    {
        if (PacedMemo *found = find(memo))
            return *found;
        return *new PacedMemo(memo);
    }
    // Null while `memo` has never been replaced through a pacer.
    static const PacedMemo *Find(const QPlainTextEdit &memo) { return find(memo); }

    bool HasPending() const { return hasPending_; }

    // The box's text, lines joined with CR LF: the pending replacement, else
    // what the widget holds.
    const QString &Text() const
    {
        if (hasPending_)
            return pending_;
        if (shownStale_) {
            shown_ = memo_.toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
            shownStale_ = false;
        }
        return shown_;
    }

    // `crlf`: the new text with every line break already CR LF.
    void Replace(const QString &crlf)
    {
        if (!frame_.isActive() && (!sinceLastPut_.isValid() || sinceLastPut_.elapsed() >= frameMs_)) {
            put(crlf);
            return;
        }
        pending_ = crlf;
        hasPending_ = true;
        if (!frame_.isActive())
            frame_.start(static_cast<int>(std::max<qint64>(0, frameMs_ - sinceLastPut_.elapsed())));
    }

private:
    explicit PacedMemo(QPlainTextEdit &memo) : QObject(&memo), memo_(memo), frameMs_(frameMilliseconds(memo))
    {
        frame_.setSingleShot(true);
        frame_.setTimerType(Qt::PreciseTimer);
        connect(&frame_, &QTimer::timeout, this, &PacedMemo::putPending);
        // Every edit, the user's and the program's, and undo and redo too.
        connect(memo.document(), &QTextDocument::contentsChanged, this, [this] { shownStale_ = true; });
    }

    // The pacer is the box's own child, so it goes with the box.
    static PacedMemo *find(const QPlainTextEdit &memo)
    {
        return memo.findChild<PacedMemo *>(QString(), Qt::FindDirectChildrenOnly);
    }

    static int frameMilliseconds(const QWidget &widget)
    {
        const QScreen *screen = widget.screen();
        const double hz = screen ? screen->refreshRate() : 0;
        return hz > 0 ? std::clamp(static_cast<int>(std::ceil(1000.0 / hz)), 4, 50) : 16;
    }

    void putPending()
    {
        if (!hasPending_)
            return;
        hasPending_ = false;
        put(std::exchange(pending_, QString()));
    }

    void put(QString crlf)
    {
        sinceLastPut_.start();
        memo_.setPlainText(crlf.replace(QLatin1String("\r\n"), QLatin1String("\n")));
    }

    QPlainTextEdit &memo_;
    QString pending_;
    bool hasPending_ = false;
    mutable QString shown_;
    mutable bool shownStale_ = true;
    int frameMs_;
    QElapsedTimer sinceLastPut_;
    QTimer frame_;
};
