#include "MemoText.h"

#include "PacedMemo.h"

#include <QPlainTextEdit>

QString MemoText(const QPlainTextEdit &memo)
{
    // A replacement still waiting for its frame is already the box's text.
    if (const PacedMemo *paced = PacedMemo::Find(memo))
        return QString::fromStdU16String(paced->Text());
    return memo.toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

void SetMemoText(QPlainTextEdit &memo, const QString &text)
{
    PacedMemo::Of(memo).SetText(std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()),
                                                    static_cast<std::size_t>(text.size())));
}
