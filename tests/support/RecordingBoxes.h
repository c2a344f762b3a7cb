#pragma once

#include "../../src/core/exchange/Notice.h"

#include <QString>
#include <QStringList>

// The window's message boxes, caught instead of shown, in order.
class RecordingBoxes : public Notice {
public:
    void Show(const std::u16string &text) override { shown.append(QString::fromStdU16String(text)); }
    QStringList shown;
};
