#pragma once

#include <QString>

// A text box as the exchange steps see it: its whole text, lines joined with CR LF.
class TextBox {
public:
    virtual ~TextBox() = default;
    virtual QString Text() const = 0;
    virtual void SetText(const QString &text) = 0;
};
