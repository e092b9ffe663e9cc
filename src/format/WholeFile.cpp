/*
 * Reads and replaces small files whole. readIfExists tells an absent file, which gives nothing,
 * from one that fails to open or read, which throws; write makes the folder first, then leaves the
 * replacement to SafeFile.
 */
#include "format/WholeFile.h"

#include "format/FileError.h"
#include "format/RegularFile.h"
#include "format/SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

std::optional<QByteArray> WholeFile::readIfExists(const QString& path)
{
    if (!QFile::exists(path))
        return std::nullopt;
    // A FIFO would hold the program at start; a folder is no file to read.
    QFile file(path);
    RegularFile::openForReading(file);
    QByteArray bytes = file.readAll();
    // readAll returns what it got before an error, so without this check a cut file would pass for
    // a whole one.
    if (file.error() != QFileDevice::NoError)
        throw FileError(path, QCoreApplication::translate("WholeFile", "Cannot read the file (%1)")
                                  .arg(file.errorString()));
    return bytes;
}

void WholeFile::write(const QString& path, QByteArrayView bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw FileError(path,
                        QCoreApplication::translate("WholeFile", "Cannot create the folder %1")
                            .arg(QDir::toNativeSeparators(folder)));
    SafeFile::writeWhole(path, bytes);
}
