#pragma once

#include "../../src/qt/PacedMemo.h"

#include <QPlainTextEdit>
#include <QString>

#include <string>

// A window text box's text as the program sees it: its lines joined with CR
// LF, a replacement still waiting for its frame already counting as the text.
inline QString MemoText(const QPlainTextEdit &memo)
{
    if (const PacedMemo *paced = PacedMemo::Find(memo))
        return QString::fromStdU16String(paced->Text());
    return memo.toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

// Replaces the whole text as the read step does, through the box's pacer.
inline void SetMemoText(QPlainTextEdit &memo, const QString &text)
{
    PacedMemo::Of(memo).SetText(text.toStdU16String());
}
