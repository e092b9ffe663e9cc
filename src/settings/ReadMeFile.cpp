/*
 * Finds the read-me and turns its bytes into text. locate() tries the program's folder and then
 * the documentation folder, both through find(), and reports absence as an empty path; read()
 * throws instead.
 */
#include "settings/ReadMeFile.h"

#include "format/Cp1252.h"
#include "format/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ReadMeFile {

QString find(const QString& programDir)
{
    static const QString name = QStringLiteral("ReadMe.txt");
    const QDir dir(programDir);
    // An empty name would make QDir stand for the current folder, so it is refused here.
    if (programDir.isEmpty() || !dir.exists())
        return {};
    // The read-me comes from systems whose file names ignore letter case, so its
    // spelling on disk may be any.
    const QFileInfo exact(dir.filePath(name));
    if (exact.isFile())
        return exact.filePath();
    // Sorted by name, so the choice among several spellings does not depend on the folder's own
    // order.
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

QString read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(path, file.errorString());
    const QByteArray bytes = file.readAll();
    QString text = QString::fromUtf8(bytes);
    // fromUtf8() puts U+FFFD in place of invalid bytes, which is the sign to decode again.
    if (text.contains(QChar::ReplacementCharacter))
        text = Cp1252::decode(bytes);
    return text;
}

} // namespace ReadMeFile
