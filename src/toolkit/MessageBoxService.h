#pragma once

#include <QString>

// Shows a text to the user and returns once it has been confirmed.
class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    virtual void Show(const QString &text) = 0;
};
