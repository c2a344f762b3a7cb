#include "Unit1.h"
#include "TApplication.h"

#include <memory>

int main(int, char **argv)
{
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
