#include "format/SafeFile.h"

#include "format/FileError.h"
#include "format/WriteAll.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

struct SafeFile::Temporary : QSaveFile
{
    using QSaveFile::QSaveFile;
};

QFileDevice::Permissions SafeFile::anyPermissions()
{
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
           QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser |
           QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
           QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
}

SafeFile::SafeFile(const QString& path, QFileDevice::Permissions newFileLimit, Kind kind)
    : kind_(kind), path_(path), file_(std::make_unique<Temporary>(path))
{
    const bool replacing = QFileInfo::exists(path);
    // Unbuffered, so that a short write shows at once: a buffer flushed only at commit
    // would let a cut file through.
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        failAt(Create, file_->errorString());
    // The temporary file starts with the target's permissions, or the usual ones.
    finalPermissions_ = replacing ? file_->permissions() : file_->permissions() & newFileLimit;
    if (!file_->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        failAt(Protect, file_->errorString());
}

SafeFile::~SafeFile()
{
    file_->cancelWriting();
}

QIODevice& SafeFile::device()
{
    return *file_;
}

void SafeFile::write(QByteArrayView bytes)
{
    if (!writeAll(*file_, bytes))
        failAt(Write, writeFailureReason(*file_));
}

void SafeFile::commit()
{
    if (!file_->setPermissions(finalPermissions_))
        failAt(SetPermissions, file_->errorString());
    if (!file_->commit())
        failAt(Replace, file_->errorString());
}

void SafeFile::fail(const QString& reason)
{
    file_->cancelWriting();
    throw FileError(path_, reason);
}

void SafeFile::failAt(Step step, const QString& reason)
{
    static const char* const fileTexts[] = {
        QT_TRANSLATE_NOOP("SafeFile", "Cannot create the file (%1)"),
        QT_TRANSLATE_NOOP("SafeFile", "Cannot protect the file (%1)"),
        QT_TRANSLATE_NOOP("SafeFile", "Cannot write the file (%1)"),
        QT_TRANSLATE_NOOP("SafeFile", "Cannot set the permissions of the file (%1)"),
        QT_TRANSLATE_NOOP("SafeFile", "Cannot replace the file with its new content (%1)")};
    static const char* const listTexts[] = {
        QT_TRANSLATE_NOOP("SafeFile", "Cannot create the new list file (%1)"),
        QT_TRANSLATE_NOOP("SafeFile", "Cannot protect the new list file (%1)"),
        QT_TRANSLATE_NOOP("SafeFile", "Cannot write the list (%1)"),
        QT_TRANSLATE_NOOP("SafeFile", "Cannot set the permissions of the new list file (%1)"),
        QT_TRANSLATE_NOOP("SafeFile", "Cannot replace the list with its new content (%1)")};
    const char* const text = (kind_ == Kind::List ? listTexts : fileTexts)[step];
    fail(QCoreApplication::translate("SafeFile", text).arg(reason));
}

void SafeFile::writeWhole(const QString& path, QByteArrayView bytes,
                          QFileDevice::Permissions newFileLimit)
{
    SafeFile file(path, newFileLimit);
    file.write(bytes);
    file.commit();
}
