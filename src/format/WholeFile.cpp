#include "format/WholeFile.h"

#include "format/FileError.h"
#include "format/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

std::optional<QByteArray> WholeFile::readIfExists(const QString& path)
{
    if (!QFile::exists(path))
        return std::nullopt;
    // A FIFO would hold the program at start; a folder is no file to read.
    QFile file(path);
    RegularFile::openForReading(file);
    QByteArray bytes = file.readAll();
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
    QSaveFile file(path);
    // Unbuffered, so that a short write shows here: when the buffer is flushed at commit,
    // a short write (disk full, file size limit) goes unnoticed and a cut file is committed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw FileError(path, QCoreApplication::translate("WholeFile", "Cannot write the file (%1)")
                                  .arg(file.errorString()));
    // Owner only while it is written; the finished file gets the permissions it would have.
    const QFileDevice::Permissions finalPermissions = file.permissions();
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        throw FileError(path,
                        QCoreApplication::translate("WholeFile", "Cannot protect the file (%1)")
                            .arg(file.errorString()));
    }
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
        const QString reason = file.error() == QFileDevice::NoError
                                   ? QCoreApplication::translate(
                                         "WholeFile", "the disk is full or the file is too large")
                                   : file.errorString();
        file.cancelWriting();
        throw FileError(
            path,
            QCoreApplication::translate("WholeFile", "Cannot write the file (%1)").arg(reason));
    }
    if (!file.setPermissions(finalPermissions)) {
        file.cancelWriting();
        throw FileError(path, QCoreApplication::translate("WholeFile", "Cannot write the file (%1)")
                                  .arg(file.errorString()));
    }
    if (!file.commit())
        throw FileError(path, QCoreApplication::translate("WholeFile", "Cannot write the file (%1)")
                                  .arg(file.errorString()));
}
