/*
 * Keeps bytes in an anonymous memory file behind one descriptor, whose position append() moves on
 * and clear() and rewind() reset. A failed system call, except in the destructor, becomes a
 * FileError carrying the name given.
 */
#include "format/MemoryFile.h"

#include "format/FileError.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
[[noreturn]] void fail(const QString& name)
{
    throw FileError(name,
                    QCoreApplication::translate("MemoryFile", "Cannot keep the list in memory (%1)")
                        .arg(QString::fromLocal8Bit(std::strerror(errno))));
}
} // namespace

MemoryFile::MemoryFile(const QString& name) : name_(name)
{
    // Close-on-exec keeps the descriptor out of programs this process starts.
    fd_ = ::memfd_create("numira-list", MFD_CLOEXEC);
    if (fd_ < 0)
        fail(name_);
}

MemoryFile::~MemoryFile()
{
    if (fd_ >= 0) {
        // The pages go now even if a copy of the descriptor lingers somewhere.
        (void)::ftruncate(fd_, 0);
        ::close(fd_);
    }
}

QString MemoryFile::path() const
{
    return QStringLiteral("/proc/self/fd/%1").arg(fd_);
}

qint64 MemoryFile::size() const
{
    struct stat info;
    if (::fstat(fd_, &info) != 0)
        fail(name_);
    return info.st_size;
}

void MemoryFile::clear()
{
    if (::ftruncate(fd_, 0) != 0)
        fail(name_);
    // Truncating leaves the position where it was: after 100 bytes, the next append would start at
    // 100, behind a gap of zeros.
    rewind();
}

void MemoryFile::append(QByteArrayView bytes)
{
    for (qsizetype at = 0; at < bytes.size();) {
        const ssize_t n = ::write(fd_, bytes.data() + at, size_t(bytes.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(name_);
        // write() may take fewer bytes than asked; the rest goes in another round.
        at += n;
    }
}

void MemoryFile::rewind()
{
    if (::lseek(fd_, 0, SEEK_SET) < 0)
        fail(name_);
}
