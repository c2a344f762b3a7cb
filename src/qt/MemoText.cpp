#include "MemoText.h"

#include "PacedMemo.h"
#include "../core/form/LineBreaks.h"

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
    SetMemoText(PacedMemo::Of(memo), std::u16string_view(QStringView(text).utf16(), static_cast<std::size_t>(text.size())));
}

void SetMemoText(PacedMemo &paced, std::u16string_view text)
{
    const std::u16string crlf = NormalizeLineBreaks(text);
    if (QStringView(crlf) == paced.Text())
        return;
    paced.Replace(QString::fromStdU16String(crlf));
}
