#pragma once

#include <string>

// Tells the user something and returns once it has been confirmed.
class Notice {
public:
    virtual ~Notice() = default;
    virtual void Show(const std::u16string &text) = 0;
};
