/*
 * Both checks ask the file system at each call and follow symbolic links.
 */
#include "format/FilePaths.h"

#include <QFileInfo>

namespace FilePaths {

bool namesFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

bool sameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString ca = QFileInfo(a).canonicalFilePath();
    // A missing file's canonical path is empty; without the first test two missing files would
    // match.
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace FilePaths
