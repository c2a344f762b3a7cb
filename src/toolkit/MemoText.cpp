#include "MemoText.h"

#include "PacedMemo.h"

#include <QPlainTextEdit>

QString NormalizeLineBreaks(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r')) {
            out += QLatin1String("\r\n");
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

QString MemoText(const QPlainTextEdit &memo)
{
    // A replacement still waiting for its frame is already the box's text.
    if (const PacedMemo *paced = PacedMemo::Find(memo); paced && paced->HasPending())
        return paced->Pending();
    return memo.toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

void SetMemoText(QPlainTextEdit &memo, const QString &text)
{
    QString crlf = NormalizeLineBreaks(text);
    if (crlf == MemoText(memo))
        return;
    PacedMemo::Of(memo).Replace(crlf);
}
