#pragma once

#include <QString>

class QPlainTextEdit;

// A text box's text is its lines joined with CR LF, whatever the widget keeps inside.
QString MemoText(const QPlainTextEdit &memo);

// Replaces the whole text through the box's pacer; every lone CR and lone
// LF becomes CR LF first, and nothing happens when that equals the current
// text. Shown as plain text.
void SetMemoText(QPlainTextEdit &memo, const QString &text);
