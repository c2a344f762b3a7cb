#pragma once

#include "CloseRequests.h"

#include <QApplication>
#include <QEventLoop>
#include <QTranslator>

#include <exception>

// Qt keeps the argument vector for the application's whole life, so it must
// exist before the QApplication base is built.
struct TApplicationArguments {
    int argc = 1;
    char *argv[2] = {nullptr, nullptr};
};

// The application object: event loop, title, and the standard display of an
// exception that escapes a handler.
class TApplication : private TApplicationArguments, public QApplication {
public:
    // Qt's own command-line options are not taken from the real command line.
    // Names the desktop entry and, when the program has the icon resource
    // MAINICON, makes it the icon of all its windows. Qt's own words (OK,
    // the text boxes' menus) are Korean, as the form is, whatever the locale.
    explicit TApplication(const char *programPath);

    // Loads Qt's Korean words from `directory` into `words`; false, and
    // nothing said, where they are not there (Qt then keeps its English).
    static bool LoadToolkitWords(QTranslator &words, const QString &directory);

    // The executable's file name without directory and extension, its first
    // character as it stands and the rest in lower case.
    static QString Title();

    // Error icon, the title as caption, the message with a full stop added
    // when its last character sorts after '.'.
    static void ShowException(const std::exception &error);

    // One pass over all pending events and hand-offs; with `withInput` off,
    // keyboard and mouse input stays queued.
    static void ProcessMessages(bool withInput = true);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    CloseRequests closeRequests_;
    QTranslator toolkitWords_;
};
