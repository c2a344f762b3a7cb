/*
 * Builds one icon from all the pictures in the resource directory `:/MAINICON.sizes`.
 */
#include "ProgramIcon.h"

#include <QDir>
#include <QFile>

QIcon ProgramIcon()
{
    const QString main = QStringLiteral(":/MAINICON");
    if (!QFile::exists(main))
        return {};
    QIcon icon;
    const QDir sizes(main + QStringLiteral(".sizes"));
    for (const QString &picture : sizes.entryList(QDir::Files))
        icon.addFile(sizes.filePath(picture));
    // A missing or empty directory adds nothing, and the main picture then serves alone.
    if (icon.isNull())
        icon.addFile(main);
    return icon;
}
