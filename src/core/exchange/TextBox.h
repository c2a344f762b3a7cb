#pragma once

#include <string>

// A text box as the exchange steps see it: its whole text, lines joined with CR LF.
class TextBox {
public:
    virtual ~TextBox() = default;
    virtual std::u16string Text() const = 0;
    virtual void SetText(const std::u16string &text) = 0;
};
