#pragma once

#include "Clock.h"

#include "../src/toolkit/MessageBoxService.h"

#include <QStringList>

// The window's message boxes, caught instead of shown: when each came and
// what it said. Used on the window thread only.
class RecordingBoxes : public MessageBoxService {
public:
    void Show(const QString &text) override
    {
        lastShownAt = BenchClock::now();
        texts.append(text);
    }

    BenchClock::time_point lastShownAt;
    QStringList texts;
};
