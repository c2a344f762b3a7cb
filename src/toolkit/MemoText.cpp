/*
 * Reads and replaces a memo's text with CRLF line breaks, going through its PacedMemo so that a
 * replacement still waiting counts as current.
 */
#include "MemoText.h"

#include "PacedMemo.h"
#include "core/LineBreaks.h"

#include <QPlainTextEdit>

QString MemoText(const QPlainTextEdit &memo)
{
    // A replacement still waiting for its frame is already the box's text.
    if (const PacedMemo *paced = PacedMemo::Find(memo))
        return paced->Text();
    return memo.toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

void SetMemoText(QPlainTextEdit &memo, const QString &text)
{
    SetMemoText(PacedMemo::Of(memo), text);
}

void SetMemoText(PacedMemo &paced, const QString &text)
{
    QString crlf = QString::fromStdU16String(NormalizeLineBreaks(text.toStdU16String()));
    // Compared in CRLF form, as Text() returns it; equal text triggers no replacement.
    if (crlf == paced.Text())
        return;
    paced.Replace(crlf);
}
