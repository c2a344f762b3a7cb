#pragma once

#include "Clock.h"

#include "../src/core/exchange/Notice.h"

#include <QStringList>

// The window's message boxes, caught instead of shown: when each came and
// what it said. Used on the window thread only.
class RecordingBoxes : public Notice {
public:
    void Show(const std::u16string &text) override
    {
        lastShownAt = BenchClock::now();
        texts.append(QString::fromStdU16String(text));
    }

    BenchClock::time_point lastShownAt;
    QStringList texts;
};
