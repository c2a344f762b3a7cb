#include "TApplication.h"

#include "ProgramIcon.h"

#include "../core/form/ApplicationText.h"

#include <QFont>
#include <QLibraryInfo>
#include <QMessageBox>

#include <stdexcept>

namespace {

void installKoreanFontFallback()
{
    // Forms ask for GulimChe; where it is missing, a Korean monospaced face
    // keeps Hangul from turning into empty boxes.
    const QStringList korean{"GulimChe",
                             "NanumGothicCoding",
                             "Nanum Gothic Coding",
                             "D2Coding",
                             "Noto Sans Mono CJK KR",
                             "NanumGothic",
                             "Noto Sans CJK KR",
                             "UnDotum"};
    QFont::insertSubstitutions(QStringLiteral("굴림체"), korean);
    QFont::insertSubstitutions(QStringLiteral("GulimChe"), korean.mid(1));
}

}  // namespace

TApplication::TApplication(const char *programPath)
    : TApplicationArguments{1, {const_cast<char *>(programPath), nullptr}},
      QApplication(argc, argv)
{
    // Before any widget exists, so that every one is made with the Korean
    // words. Only Qt's base module: nothing else of Qt's is used.
    if (LoadToolkitWords(toolkitWords_, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&toolkitWords_);
    installKoreanFontFallback();
    // The launcher entry udptester.desktop: Wayland compositors match the
    // window to it by this name, for its icon and its place in the dock.
    setDesktopFileName(QStringLiteral("udptester"));
    // As a Windows program's MAINICON: every window without an icon of its
    // own, the message boxes included, carries the program's.
    if (QIcon icon = ProgramIcon(); !icon.isNull())
        setWindowIcon(icon);
}

bool TApplication::LoadToolkitWords(QTranslator &words, const QString &directory)
{
    return words.load(QStringLiteral("qtbase_ko"), directory);
}

QString TApplication::Title()
{
    return QString::fromStdU16String(TitleFromPath(applicationFilePath().toStdU16String()));
}

void TApplication::ShowException(const std::exception &error)
{
    QMessageBox box(QMessageBox::Critical, Title(),
                    QString::fromStdU16String(ExceptionText(QString::fromLocal8Bit(error.what()).toStdU16String())),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void TApplication::ProcessMessages(bool withInput)
{
    processEvents(withInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        ShowException(error);
    } catch (...) {
        ShowException(std::runtime_error("unknown exception"));
    }
    return false;
}
