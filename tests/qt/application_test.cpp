// The application object as the program builds it: its own entry, because
// a process has one application object only.
#include "../support/MainIcon.h"

#include "../../src/qt/TApplication.h"

#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Checks what constructing TApplication leaves in place for the whole process: the desktop file
// name, the window icon and Qt's own texts in Korean. main builds that object before
// RUN_ALL_TESTS, so the tests set up no application state and read it through Qt's static
// functions or through widgets they create. The last test instead calls LoadToolkitWords directly,
// on a translator of its own.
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
    // With no parent and NoIcon, the box has no window icon of its own and falls back to the
    // application's.
    QMessageBox box(QMessageBox::NoIcon, TApplication::Title(), QStringLiteral("text"), QMessageBox::Ok);
    ExpectMainIcon(box.windowIcon());
}

TEST(TApplication, QtsOwnWordsAreKoreanWhateverTheLocale)
{
    // The test runs under whatever LANG it was given; C.UTF-8 under ctest.
    EXPECT_EQ(QDialogButtonBox(QDialogButtonBox::Ok).button(QDialogButtonBox::Ok)->text(), QStringLiteral("확인"));
    QLineEdit edit;
    // The caller owns the menu that createStandardContextMenu returns.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList items;
    for (QAction *action : menu->actions())
        items << action->text();
    // Separators are actions too, with empty text: hence the two "" entries.
    EXPECT_EQ(items, (QStringList{QStringLiteral("실행 취소(&U)\tCtrl+Z"), QStringLiteral("다시 실행(&R)\tCtrl+Y"), "",
                                  QStringLiteral("잘라내기(&T)\tCtrl+X"), QStringLiteral("복사(&C)\tCtrl+C"),
                                  QStringLiteral("붙여넣기(&P)\tCtrl+V"), QStringLiteral("삭제"), "",
                                  QStringLiteral("모두 선택\tCtrl+A")}));
}

namespace {

// Kept outside the test because a Qt message handler is a plain function pointer and can capture
// nothing.
QStringList said;
void record(QtMsgType, const QMessageLogContext &, const QString &message)
{
    said << message;
}

}  // namespace

TEST(TApplication, WhereQtsKoreanWordsAreMissingLoadingThemFailsAndSaysNothing)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    said.clear();
    const QtMessageHandler before = qInstallMessageHandler(record);
    QTranslator words;
    const bool loaded = TApplication::LoadToolkitWords(words, empty.path());
    // Restored before the checks, so later messages reach the usual handler again.
    qInstallMessageHandler(before);
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(words.isEmpty());
    EXPECT_EQ(said, QStringList());
    // From Qt's own place they load, and give the Korean OK.
    ASSERT_TRUE(TApplication::LoadToolkitWords(words, QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    EXPECT_EQ(words.translate("QPlatformTheme", "OK"), QStringLiteral("확인"));
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Must precede the TApplication below, whose construction picks the platform; a non-empty
    // value from the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argv[0]);
    return RUN_ALL_TESTS();
}
