#include "DisplayCheck.h"
#include "Unit1.h"
#include "TApplication.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int, char **argv)
{
    if (DisplayMissing(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"))) {
        std::fprintf(stderr, "%s\n", NoDisplayMessage);
        return 1;
    }
    try {
        TApplication application(argv[0]);
        try {
            auto Form1 = std::make_unique<TForm1>();
            Form1->show();
            application.exec();
        } catch (const std::exception &error) {
            TApplication::ShowException(error);
        }
    } catch (...) {
        // Without an application object there is nothing to show it with.
    }
    return 0;
}
