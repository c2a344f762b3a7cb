#pragma once

#include <exception>
#include <memory>

// The program's entry, the same over either window toolkit: the application
// object, the one window made (its creation step runs before it is shown)
// and shown, the event loop until the window is closed. An exception that
// escapes is shown with the application's standard exception display.
// Always 0.
template <typename Application, typename Form>
int RunForm(const char *programPath)
{
    try {
        Application application(programPath);
        try {
            auto Form1 = std::make_unique<Form>();
            Form1->show();
            application.exec();
        } catch (const std::exception &error) {
            Application::ShowException(error);
        }
    } catch (...) {
        // Without an application object there is nothing to show it with.
    }
    return 0;
}
