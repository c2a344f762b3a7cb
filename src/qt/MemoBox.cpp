#include "MemoBox.h"

#include "../core/form/LineBreaks.h"

#include <QTextDocument>

std::u16string ReadMemo(const QPlainTextEdit &memo)
{
    // The document's own text: a paragraph or line separator wherever the
    // box shows a break (every CR, LF and CR LF put in became one), and
    // every other character as it was put in (plain text would turn a
    // no-break space into a blank).
    std::u16string text = memo.document()->toRawText().toStdU16String();
    for (char16_t &c : text)
        if (c == u'\u2029' || c == u'\u2028')
            c = u'\n';
    return JoinBoxLines(text, LinesBetween(text, u'\n'));
}

void WriteMemo(QPlainTextEdit &memo, const std::u16string &crlf)
{
    memo.setPlainText(QString::fromStdU16String(crlf).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

void MemoBox::SetText(const std::u16string &text)
{
    const std::u16string crlf = NormalizeLineBreaks(text);
    if (crlf != Text())
        WriteMemo(memo_, crlf);
}
