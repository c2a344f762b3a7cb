/*
 * Starts the program, showing the form before the event loop takes over.
 */
#include "TApplication.h"
#include "Unit1.h"

#include "../core/form/FormEntry.h"

int main(int, char **argv)
{
    return RunForm<TApplication, TForm1>(argv[0], [](TApplication &application, TForm1 &Form1) {
        Form1.show();
        application.exec();
    });
}
