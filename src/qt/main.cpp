/*
 * Returns 1 with a message on stderr when no display is found, before RunForm is reached;
 * otherwise shows the form and runs the event loop.
 */
#include "DisplayCheck.h"
#include "TApplication.h"
#include "Unit1.h"

#include "../core/form/FormEntry.h"

#include <cstdio>
#include <cstdlib>

int main(int, char **argv)
{
    if (DisplayMissing(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"))) {
        std::fprintf(stderr, "%s\n", NoDisplayMessage);
        return 1;
    }
    return RunForm<TApplication, TForm1>(argv[0], [](TApplication &application, TForm1 &Form1) {
        Form1.show();
        application.exec();
    });
}
