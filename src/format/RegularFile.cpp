#include "format/RegularFile.h"

#include "format/FileError.h"
#include "format/LargeBlocks.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The working copy is written in blocks of a large page's size, from the file's start: the
// page cache then holds it in folios of that size, which a map of the file takes a large
// page each (one fault and one page-table entry per 2 MB, where smaller folios cost a fault
// per 64 KB and an entry per 4 KB). Saves, searches and sorts read the map at random; at
// ten million entries a save took twice as long with 512 KB blocks, and longer still with
// 1 MB (whole folios mapped a small page at a time).
constexpr qsizetype CopyBlockBytes = 2 << 20;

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

// Writes a copy's blocks on a thread of its own while the next block is read (and looked
// at), so that a copy takes about as long as the slower side rather than both together.
// One block waits at most. Without a thread to be had, each block is written as it is
// handed over.
class WriteBehind
{
public:
    explicit WriteBehind(int fd) : fd_(fd)
    {
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            // No thread: hand() writes.
        }
    }
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;
    ~WriteBehind() { stop(); }

    // Room for the next block, CopyBlockBytes long; nullptr once a write has failed.
    char* next()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return filled_ - written_ < Blocks || failed_; });
        return failed_ ? nullptr : block(filled_ % Blocks);
    }
    // Hands over the block from next(), its first n bytes filled. False once a write failed.
    bool hand(qsizetype n)
    {
        if (!thread_.joinable()) {
            const bool ok = write(block(filled_ % Blocks), n);
            std::lock_guard lock(mutex_);
            failed_ = !ok;
            ++filled_;
            written_ = filled_;
            return ok;
        }
        std::lock_guard lock(mutex_);
        sizes_[filled_ % Blocks] = n;
        ++filled_;
        changed_.notify_all();
        return !failed_;
    }
    // Waits until every block handed over is written. False when a write failed.
    bool finish()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return written_ == filled_ || failed_; });
        return !failed_;
    }
    // The failed write's errno, or 0 for a write that took nothing (a full disk).
    int error() const
    {
        std::lock_guard lock(mutex_);
        return error_;
    }

private:
    static constexpr std::size_t Blocks = 2;

    char* block(std::size_t index) { return memory_.get() + index * CopyBlockBytes; }

    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return written_ < filled_ || stopping_; });
            if (stopping_)
                return;
            const std::size_t at = written_ % Blocks;
            lock.unlock();
            const bool ok = write(block(at), sizes_[at]);
            lock.lock();
            if (!ok) {
                failed_ = true;
                changed_.notify_all();
                return;
            }
            ++written_;
            changed_.notify_all();
        }
    }
    bool write(const char* data, qsizetype n)
    {
        for (qsizetype done = 0; done < n;) {
            const ssize_t w = ::write(fd_, data + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                const int error = w < 0 ? errno : 0;
                std::lock_guard lock(mutex_);
                error_ = error;
                return false;
            }
            done += w;
        }
        return true;
    }
    void stop()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    const int fd_;
    // In large pages, and not cleared, so that only what a copy fills is touched: a copy is
    // made at every open, and small pages would cost a fault each.
    static constexpr std::size_t MemoryBytes = Blocks * std::size_t(CopyBlockBytes);
    struct Release
    {
        void operator()(char* memory) const noexcept { LargeBlocks::release(memory, MemoryBytes); }
    };
    std::unique_ptr<char, Release> memory_{static_cast<char*>(LargeBlocks::allocate(MemoryBytes))};
    std::array<qsizetype, Blocks> sizes_{};
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t filled_ = 0;  // blocks handed over
    std::size_t written_ = 0; // blocks written
    bool failed_ = false;
    bool stopping_ = false;
    int error_ = 0;
    std::thread thread_;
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

bool copyPrivately(const QString& source, const QString& target, const Progress& progress,
                   const BlockSeen& sawBlock)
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

    const auto writeFailure = [&target](int error) {
        return FileError(
            target,
            QCoreApplication::translate("RegularFile", "Cannot write the file (%1)")
                .arg(error != 0 ? QString::fromLocal8Bit(std::strerror(error))
                                : QCoreApplication::translate("RegularFile", "the disk is full")));
    };
    const qint64 size = info.st_size;
    qint64 copied = 0;
    // Declared after the target's guard: its thread has stopped before the file goes.
    WriteBehind writer(out.fd);
    for (;;) {
        char* block = writer.next();
        if (!block)
            throw writeFailure(writer.error());
        const ssize_t n = ::read(in.fd, block, size_t(CopyBlockBytes));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(source,
                            QCoreApplication::translate("RegularFile", "Cannot read the file (%1)")
                                .arg(lastError()));
        }
        if (n == 0)
            break;
        if (sawBlock)
            sawBlock(QByteArrayView(block, n));
        if (!writer.hand(n))
            throw writeFailure(writer.error());
        copied += n;
        const int percent = size > 0 ? int(std::min<qint64>(copied, size) * 100 / size) : 100;
        if (!(percent < 100 ? progress.step(percent) : progress.tell(percent)))
            return false;
    }
    if (!writer.finish())
        throw writeFailure(writer.error());
    if (::close(out.release()) != 0)
        throw FileError(target,
                        QCoreApplication::translate("RegularFile", "Cannot write the file (%1)")
                            .arg(lastError()));
    done = true;
    return true;
}

} // namespace RegularFile
