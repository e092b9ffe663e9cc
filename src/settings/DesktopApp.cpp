/*
 * Names the program's desktop entry and looks for an installed one in the data folders.
 * installedEntry passes over entries that carry the per-user mark, and needsPerUserRegistration
 * asks only whether it found nothing.
 */
#include "settings/DesktopApp.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace DesktopApp {

QString id()
{
    return QStringLiteral("example.quarvel.Numira");
}

QString desktopFileName()
{
    return id() + QStringLiteral(".desktop");
}

QString perUserMark()
{
    return QStringLiteral("X-Numira-PerUser=true");
}

QStringList dataFolders()
{
    return QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
}

QString installedEntry(const QStringList& folders)
{
    const QByteArray mark = perUserMark().toUtf8();
    for (const QString& folder : folders) {
        // An empty folder would make the path start at /applications/ in the root.
        if (folder.isEmpty())
            continue;
        const QString path = folder + QStringLiteral("/applications/") + desktopFileName();
        if (!QFileInfo(path).isFile())
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return path;
        bool perUser = false;
        // The whole line must equal the mark, apart from white space around it, so the line end
        // does not matter.
        while (!file.atEnd() && !perUser)
            perUser = file.readLine().trimmed() == mark;
        if (!perUser)
            return path;
    }
    return {};
}

bool needsPerUserRegistration(const QStringList& folders)
{
    return installedEntry(folders).isEmpty();
}

} // namespace DesktopApp
