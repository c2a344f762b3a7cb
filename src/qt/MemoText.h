#pragma once

#include <QString>

#include <string_view>

class PacedMemo;
class QPlainTextEdit;

// A text box's text is its lines joined with CR LF, whatever the widget keeps inside.
QString MemoText(const QPlainTextEdit &memo);

// Replaces the whole text; every lone CR and lone LF becomes CR LF first, and
// nothing happens when that equals the current text. Shown as plain text.
void SetMemoText(QPlainTextEdit &memo, const QString &text);

// The same through the box's pacer, for a box replaced again and again.
void SetMemoText(PacedMemo &paced, std::u16string_view text);
