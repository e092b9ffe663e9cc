// The streamed locked save: LockedFile::Writer and the one-go writes over it. GnuPG reads
// the plain text from a pipe on a thread of the writer's own and writes the message into a
// SafeFile; the path is replaced only by commit().

#include "format/LockEncryption.h"
#include "format/LockedFile.h"
#include "format/SafeFile.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {
// A pipe's capacity, asked for: the pieces a writer is given are made while GnuPG
// encrypts the last ones, and a larger pipe lets the making run further ahead.
constexpr int PipeBytes = 1 << 20;
} // namespace

struct LockedFile::Writer::Work
{
    std::optional<LockEncryption> encryption;
    std::optional<SafeFile> file;
    int toGnuPG = -1;    // the pipe's end written here
    int fromWriter = -1; // the end GPGME reads on the thread
    std::thread thread;
    // What the thread left: GnuPG's answer, or what it threw.
    GpgME::Error error;
    std::exception_ptr thrown;

    // Ends the thread, once: the plain text ends where it is.
    void finish() noexcept
    {
        if (toGnuPG >= 0)
            ::close(std::exchange(toGnuPG, -1));
        if (thread.joinable())
            thread.join();
    }
    ~Work()
    {
        finish();
        if (fromWriter >= 0)
            ::close(fromWriter);
    }
};

LockedFile::Writer::Writer(const QString& path, const Lock& lock, PassphraseSource& ask,
                           QFileDevice::Permissions newFileLimit)
    : work_(std::make_unique<Work>())
{
    if (GpgmeSession::setUp()) // before any GpgME::Data
        throw LockError(path, LockError::Reason::NoGnuPG);
    Work& w = *work_;
    // Asked here, where the caller may show a dialog; GnuPG's thread only gets the answer.
    w.encryption.emplace(path, lock, ask, true);
    w.file.emplace(path, newFileLimit, SafeFile::Kind::List);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw LockError(path, LockError::Reason::Failed,
                        QString::fromLocal8Bit(std::strerror(errno)));
    w.fromWriter = ends[0];
    w.toGnuPG = ends[1];
    (void)::fcntl(w.toGnuPG, F_SETPIPE_SZ, PipeBytes); // a smaller pipe only waits more
    w.thread = std::thread([&w] {
        try {
            const QString& file = w.encryption->file();
            GpgME::Data plain = GpgmeSession::fileData(file, w.fromWriter, true);
            GpgME::Data cipher = GpgmeSession::deviceSink(file, w.file->device());
            w.error = w.encryption->run(plain, cipher);
        } catch (...) {
            w.thrown = std::current_exception();
        }
        // A writer still writing learns that GnuPG stopped (EPIPE: GPGME ignores SIGPIPE).
        ::close(std::exchange(w.fromWriter, -1));
    });
}

LockedFile::Writer::~Writer() = default;

void LockedFile::Writer::write(QByteArrayView plain)
{
    Work& w = *work_;
    for (qsizetype at = 0; at < plain.size();) {
        const ssize_t n = ::write(w.toGnuPG, plain.data() + at, std::size_t(plain.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            failed();
        at += n;
    }
}

void LockedFile::Writer::failed()
{
    Work& w = *work_;
    w.finish();
    if (w.thrown)
        std::rethrow_exception(w.thrown);
    w.encryption->failed(w.error);
}

void LockedFile::Writer::commit()
{
    Work& w = *work_;
    w.finish();
    if (w.thrown || w.error.code() || w.encryption->cancelled())
        failed();
    w.file->commit();
}

void LockedFile::write(const QString& path, int plain, const Lock& lock, PassphraseSource& ask,
                       QFileDevice::Permissions newFileLimit)
{
    Writer writer(path, lock, ask, newFileLimit);
    QByteArray block(PipeBytes, Qt::Uninitialized);
    struct Wipe
    {
        QByteArray& bytes;
        ~Wipe() { sodium_memzero(bytes.data(), std::size_t(bytes.size())); }
    } wipe{block};
    for (qint64 at = 0;;) {
        const ssize_t n = ::pread(plain, block.data(), std::size_t(block.size()), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw LockError(path, LockError::Reason::Failed,
                            QString::fromLocal8Bit(std::strerror(errno)));
        if (n == 0)
            break;
        writer.write(QByteArrayView(block.constData(), n));
        at += n;
    }
    writer.commit();
}

void LockedFile::write(const QString& path, QByteArrayView plain, const Lock& lock,
                       PassphraseSource& ask, QFileDevice::Permissions newFileLimit)
{
    Writer writer(path, lock, ask, newFileLimit);
    writer.write(plain);
    writer.commit();
}
