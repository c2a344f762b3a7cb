#pragma once

#include "PaintCounter.h"
#include "RecordingBoxes.h"

#include "../src/qt/Unit1.h"

#include <QString>

#include <memory>

// The program's real window with its real server on port 9999, shown on the
// screen, its message boxes caught. Everything here runs on the window thread.
class FormUnderTest {
public:
    FormUnderTest();

    // False when the server could not take its port ("서버 실행 오류").
    bool ServerStarted() const { return serverStarted_; }
    TForm1 &Form() { return form_; }

    // Shows the window and waits, at most 5 s, until the screen shows it.
    bool ShowAndWaitExposed();

    QString Memo2Text() const;
    QString Memo3Text() const;
    long long Memo2Paints() const { return paints_->Count(); }

    // Clicks "송신"; returns microseconds from the click until the box came.
    // `reply` receives the box's text.
    double PressSend(QString &reply);

private:
    RecordingBoxes boxes_;
    TForm1 form_;
    bool serverStarted_;
    PaintCounter *paints_;
};
