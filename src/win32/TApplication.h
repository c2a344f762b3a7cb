#pragma once

#include <exception>
#include <string>

// The application object: event loop, event passes, title, and the standard
// display of an exception.
class TApplication {
public:
    // The path is not used: the title comes from the module's own file name.
    explicit TApplication(const char *programPath = nullptr);

    // Runs the event loop until the main window is closed (WM_QUIT).
    int exec();

    // The executable's file name without directory and extension, its first
    // character as it stands and the rest in lower case.
    static std::u16string Title();

    // The program's message box with the error icon, the title as caption,
    // the message with a full stop added when its last character sorts
    // after '.'.
    static void ShowException(const std::exception &error);

    // One pass over all pending messages, hand-offs included; with
    // `withInput` off, keyboard and mouse input stays queued. A quit request
    // met on the way is left for the event loop.
    static void ProcessMessages(bool withInput = true);
};
