#include "format/RegularFile.h"

#include "format/FileError.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qsizetype CopyBlockBytes = 1 << 20;

QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Closes a descriptor when it goes out of scope.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};
} // namespace

namespace RegularFile {

bool exists(const QString& path)
{
    struct stat info;
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

int openForReading(const QString& path, Pipes pipes)
{
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that a FIFO without a writer does not hold the program here.
    Descriptor file{::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) {
        if (errno == ENOENT && exists(path))
            throw FileError(
                path,
                QCoreApplication::translate("RegularFile", "%1 is not a regular file").arg(path));
        throw FileError(path,
                        QCoreApplication::translate("RegularFile", "Cannot open the file (%1)")
                            .arg(lastError()));
    }
    struct stat info;
    if (::fstat(file.fd, &info) != 0)
        throw FileError(path,
                        QCoreApplication::translate("RegularFile", "Cannot open the file (%1)")
                            .arg(lastError()));
    const bool pipe = S_ISFIFO(info.st_mode);
    if (!S_ISREG(info.st_mode) && !(pipe && pipes == Pipes::Allowed))
        throw FileError(
            path, QCoreApplication::translate("RegularFile", "%1 is not a regular file").arg(path));
    if (pipe) {
        // Opened without waiting, a pipe whose writer has not come yet reads as empty: wait
        // until it brings something, or has come and gone.
        pollfd ready{file.fd, POLLIN, 0};
        while (::poll(&ready, 1, -1) < 0)
            if (errno != EINTR)
                throw FileError(
                    path, QCoreApplication::translate("RegularFile", "Cannot open the file (%1)")
                              .arg(lastError()));
    }
    const int flags = ::fcntl(file.fd, F_GETFL);
    if (flags < 0 || ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw FileError(path,
                        QCoreApplication::translate("RegularFile", "Cannot open the file (%1)")
                            .arg(lastError()));
    return file.release();
}

void openForReading(QFile& file, Pipes pipes)
{
    const int descriptor = openForReading(file.fileName(), pipes);
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        throw FileError(file.fileName(),
                        QCoreApplication::translate("RegularFile", "Cannot open the file (%1)")
                            .arg(file.errorString()));
    }
}

bool copyPrivately(const QString& source, const QString& target,
                   const std::function<bool(int percent)>& goOn)
{
    Descriptor in{openForReading(source)};
    struct stat info;
    if (::fstat(in.fd, &info) != 0)
        throw FileError(source,
                        QCoreApplication::translate("RegularFile", "Cannot read the file (%1)")
                            .arg(lastError()));
    const QByteArray targetName = QFile::encodeName(target);
    ::unlink(targetName.constData());
    Descriptor out{::open(targetName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
    if (out.fd < 0)
        throw FileError(target,
                        QCoreApplication::translate("RegularFile", "Cannot create the file (%1)")
                            .arg(lastError()));
    bool done = false;
    const auto removeUnlessDone = qScopeGuard([&] {
        if (!done)
            ::unlink(targetName.constData());
    });
    // The mode given at creation is narrowed by the umask, never widened; this narrows
    // an odd umask's group or other bits away as well.
    if (::fchmod(out.fd, 0600) != 0)
        throw FileError(target,
                        QCoreApplication::translate("RegularFile", "Cannot protect the file (%1)")
                            .arg(lastError()));

    const qint64 size = info.st_size;
    QByteArray block(CopyBlockBytes, Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        const ssize_t n = ::read(in.fd, block.data(), size_t(block.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(source,
                            QCoreApplication::translate("RegularFile", "Cannot read the file (%1)")
                                .arg(lastError()));
        }
        if (n == 0)
            break;
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = ::write(out.fd, block.constData() + written, size_t(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                throw FileError(
                    target, QCoreApplication::translate("RegularFile", "Cannot write the file (%1)")
                                .arg(w < 0 ? lastError()
                                           : QCoreApplication::translate("RegularFile",
                                                                         "the disk is full")));
            written += w;
        }
        copied += n;
        if (goOn && !goOn(size > 0 ? int(std::min<qint64>(copied, size) * 100 / size) : 100))
            return false;
    }
    if (::close(out.release()) != 0)
        throw FileError(target,
                        QCoreApplication::translate("RegularFile", "Cannot write the file (%1)")
                            .arg(lastError()));
    done = true;
    return true;
}

} // namespace RegularFile
