/*
 * Tells by name whether an export is to be locked, words the warning for one that is not, and
 * makes a locked export by letting the caller fill a memory file that LockedFile then locks into
 * the target path.
 */
#include "exchange/LockedExport.h"

#include "format/FileError.h"
#include "format/MemoryFile.h"

#include <QCoreApplication>
#include <QFile>

namespace LockedExport {

bool wanted(const QString& path)
{
    return LockedFile::hasLockedName(path);
}

QString warning(const QString& listPath, const QString& to)
{
    return QCoreApplication::translate("LockedExport",
                                       "%1 is locked, but the export is not: whoever can read %2 "
                                       "reads every serial")
        .arg(listPath, to);
}

void write(const QString& path, const Lock& lock, PassphraseSource& ask,
           QFileDevice::Permissions newFileLimit, const std::function<void(QIODevice&)>& write)
{
    // The plain export never reaches the disk: it is made in memory and locked from there.
    MemoryFile plain(path);
    QFile device(plain.path());
    if (!device.open(QIODevice::ReadWrite))
        throw FileError(path, device.errorString());
    write(device);
    // Closing flushes what QFile still buffers, so the descriptor passed on next holds the whole
    // export.
    device.close();
    LockedFile::write(path, plain.fd(), lock, ask, newFileLimit);
}

} // namespace LockedExport
