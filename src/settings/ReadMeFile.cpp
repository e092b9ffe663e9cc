#include "settings/ReadMeFile.h"

#include <QDir>
#include <QFileInfo>

namespace ReadMeFile {

QString find(const QString& programDir)
{
    static const QString name = QStringLiteral("ReadMe.txt");
    const QDir dir(programDir);
    if (programDir.isEmpty() || !dir.exists())
        return {};
    // The read-me comes from systems whose file names ignore letter case, so its
    // spelling on disk may be any.
    const QFileInfo exact(dir.filePath(name));
    if (exact.isFile())
        return exact.filePath();
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& file : files)
        if (file.fileName().compare(name, Qt::CaseInsensitive) == 0)
            return file.filePath();
    return {};
}

QString installedDocDir(const QString& programDir)
{
    if (programDir.isEmpty())
        return {};
    return QDir::cleanPath(programDir + QLatin1Char('/') +
                           QStringLiteral(NUMIRA_DOCDIR_FROM_PROGRAM));
}

QString locate(const QString& programDir)
{
    const QString beside = find(programDir);
    return beside.isEmpty() ? find(installedDocDir(programDir)) : beside;
}

} // namespace ReadMeFile
