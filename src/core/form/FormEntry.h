#pragma once

#include <exception>
#include <memory>

// The program's entry, the same over either window toolkit: the application
// object, the one window made (its creation step runs before it is shown),
// then `showAndRun(application, window)`, the toolkit's own showing of the
// window and its event loop until the window is closed. An exception that
// escapes is shown with the application's standard exception display while
// the application object still stands. Always 0.
template <typename Application, typename Form, typename ShowAndRun>
int RunForm(const char *programPath, ShowAndRun showAndRun)
{
    try {
        Application application(programPath);
        try {
            auto Form1 = std::make_unique<Form>();
            showAndRun(application, *Form1);
        } catch (const std::exception &error) {
            Application::ShowException(error);
        }
    } catch (...) {
        // Without an application object there is nothing to show it with.
    }
    return 0;
}
