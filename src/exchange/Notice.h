#pragma once

#include <QString>

// Tells the user something and returns once it has been confirmed.
class Notice {
public:
    virtual ~Notice() = default;
    virtual void Show(const QString &text) = 0;
};
