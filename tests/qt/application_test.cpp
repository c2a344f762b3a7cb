// The application object as the program builds it: its own entry, because
// a process has one application object only.
#include "../support/MainIcon.h"

#include "../../src/qt/TApplication.h"

#include <QMessageBox>

#include <gtest/gtest.h>

TEST(TApplication, NamesTheDesktopEntry)
{
    EXPECT_EQ(QGuiApplication::desktopFileName(), "udptester");
}

TEST(TApplication, ItsIconIsTheResourceMainIcon)
{
    ExpectMainIcon(QImage(QStringLiteral(":/MAINICON")));
    ExpectMainIcon(QApplication::windowIcon());
}

TEST(TApplication, ItsIconHasEverySizeOfTheIconSet)
{
    ExpectTheWholeIconSet(QApplication::windowIcon());
}

TEST(TApplication, AMessageBoxCarriesTheProgramsIcon)
{
    QMessageBox box(QMessageBox::NoIcon, TApplication::Title(), QStringLiteral("text"), QMessageBox::Ok);
    ExpectMainIcon(box.windowIcon());
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argv[0]);
    return RUN_ALL_TESTS();
}
