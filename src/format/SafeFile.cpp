#include "format/SafeFile.h"

#include "format/FileError.h"
#include "format/WriteAll.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

// The temporary file, paced: the disk starts on what is written while the rest is still
// being made, so that the sync at commit finds little left to wait for; what the disk has
// taken, once well behind, leaves the page cache. A saved list or an export is not read
// again here, and a file of hundreds of MB left in the cache takes fresh memory for every
// page, which on some machines costs more than the writing (730 MB: 1.5 s against 0.4).
// Only starts and advice: commit's sync reports what failed.
struct SafeFile::Temporary : QSaveFile
{
    using QSaveFile::QSaveFile;

protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        const qint64 n = QSaveFile::writeData(data, length);
        if (n <= 0)
            return n;
        written_ += n;
        if (written_ - sentToDisk_ >= WritebackBytes) {
            const int fd = handle();
            ::sync_file_range(fd, sentToDisk_, written_ - sentToDisk_, SYNC_FILE_RANGE_WRITE);
            sentToDisk_ = written_;
            if (sentToDisk_ - dropped_ >= DropBehind + WritebackBytes) {
                const qint64 upTo = sentToDisk_ - DropBehind;
                ::sync_file_range(fd, dropped_, upTo - dropped_,
                                  SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                      SYNC_FILE_RANGE_WAIT_AFTER);
                ::posix_fadvise(fd, dropped_, upTo - dropped_, POSIX_FADV_DONTNEED);
                dropped_ = upTo;
            }
        }
        return n;
    }

private:
    static constexpr qint64 WritebackBytes = qint64(4) << 20;
    // Far enough behind that its writing has long been started.
    static constexpr qint64 DropBehind = qint64(16) << 20;
    qint64 written_ = 0;
    qint64 sentToDisk_ = 0; // the disk was asked to take the bytes before this
    qint64 dropped_ = 0;    // the bytes before this are on the disk and out of the cache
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
