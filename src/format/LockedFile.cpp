#include "format/LockedFile.h"

#include "format/GpgmeSession.h"
#include "format/MemoryFile.h"
#include "format/OpenPgpStart.h"
#include "format/RegularFile.h"
#include "format/SafeFile.h"
#include "format/WriteAll.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gpgme++/context.h>
#include <gpgme++/data.h>
#include <gpgme++/decryptionresult.h>
#include <gpgme++/encryptionresult.h>
#include <gpgme++/engineinfo.h>
#include <gpgme++/error.h>
#include <gpgme++/global.h>
#include <gpgme++/interfaces/dataprovider.h>
#include <gpgme++/interfaces/passphraseprovider.h>
#include <gpgme++/key.h>
#include <gpgme++/keylistresult.h>

#include <gpg-error.h>
#include <gpgme.h>
#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
using GpgmeSession::contextFor;
using GpgmeSession::setUp;
using OpenPgpStart::MessageStart;
using OpenPgpStart::readStart;

// Hands our passphrase to GnuPG's loopback pinentry. GPGME wipes and frees the copy it
// gets; ours goes with the SecretText.
class Loopback : public GpgME::PassphraseProvider
{
public:
    Loopback(PassphraseSource& ask, QString file, PassphraseSource::Purpose purpose)
        : ask_(ask), file_(std::move(file)), purpose_(purpose)
    {
    }

    char* getPassphrase(const char*, const char*, bool previousWasBad, bool& canceled) override
    {
        asked_ = true;
        const SecretText secret = ask_.passphrase(file_, purpose_, previousWasBad || retry_);
        if (secret.isEmpty()) {
            canceled = true;
            cancelled_ = true;
            return nullptr;
        }
        char* copy = static_cast<char*>(std::malloc(secret.size() + 1));
        if (!copy) {
            canceled = true;
            return nullptr;
        }
        std::memcpy(copy, secret.data(), secret.size() + 1);
        return copy;
    }

    void setRetry(bool retry) { retry_ = retry; }
    bool asked() const { return asked_; }
    bool cancelled() const { return cancelled_; }

private:
    PassphraseSource& ask_;
    QString file_;
    PassphraseSource::Purpose purpose_;
    bool retry_ = false;
    bool asked_ = false;
    bool cancelled_ = false;
};

// GPGME moves a message between gpg's pipes and its data in blocks of 4 KB by default,
// each after a poll of its own, and traces every block it reads: a list of some ten
// megabytes took tens of thousands of rounds. A pipe's worth (64 KB) a round takes a
// few hundred, and a block no bigger than what the pipe takes at once is never moved up
// in GPGME's buffer after a partial write. What GPGME buffered of a list's plain text it
// wipes (sensitive).
constexpr const char* IoBufferBytes = "65536";

GpgME::Data piped(gpgme_data_t data, bool plainText)
{
    gpgme_data_set_flag(data, "io-buffer-size", IoBufferBytes);
    if (plainText)
        gpgme_data_set_flag(data, "sensitive", "1");
    return GpgME::Data(data);
}

// Data read from or written to a descriptor; raises LockError naming file when GPGME has
// no memory for it.
GpgME::Data fileData(const QString& file, int fd, bool plainText)
{
    gpgme_data_t data = nullptr;
    if (gpgme_data_new_from_fd(&data, fd) != 0)
        throw LockError(file, LockError::Reason::Failed,
                        QString::fromLocal8Bit(std::strerror(ENOMEM)));
    return piped(data, plainText);
}

// GnuPG's output written to a device, every byte or a failure.
GpgME::Data deviceSink(const QString& file, QIODevice& device)
{
    static gpgme_data_cbs callbacks = {
        nullptr,
        [](void* handle, const void* buffer, size_t size) -> ssize_t {
            if (!writeAll(*static_cast<QIODevice*>(handle),
                          QByteArrayView(static_cast<const char*>(buffer), qsizetype(size)))) {
                errno = EIO;
                return -1;
            }
            return ssize_t(size);
        },
        nullptr, nullptr};
    gpgme_data_t data = nullptr;
    if (gpgme_data_new_from_cbs(&data, &callbacks, &device) != 0)
        throw LockError(file, LockError::Reason::Failed,
                        QString::fromLocal8Bit(std::strerror(ENOMEM)));
    return piped(data, false);
}

LockError::Reason reasonOf(const GpgME::Error& error)
{
    switch (error.code()) {
    case GPG_ERR_NO_DATA:
    case GPG_ERR_INV_PACKET:
    case GPG_ERR_UNKNOWN_PACKET:
        return LockError::Reason::NotLocked;
    case GPG_ERR_BAD_PASSPHRASE:
    case GPG_ERR_BAD_KEY:
        return LockError::Reason::WrongPassphrase;
    case GPG_ERR_NO_SECKEY:
        return LockError::Reason::NoSecretKey;
    case GPG_ERR_CANCELED:
    case GPG_ERR_FULLY_CANCELED:
        return LockError::Reason::Cancelled;
    case GPG_ERR_NO_AGENT:
    case GPG_ERR_AGENT:
        return LockError::Reason::NoAgent;
    case GPG_ERR_INV_ENGINE:
    case GPG_ERR_ENGINE_TOO_OLD:
        return LockError::Reason::NoGnuPG;
    case GPG_ERR_BAD_DATA:
    case GPG_ERR_BAD_SIGNATURE:
    case GPG_ERR_DECRYPT_FAILED:
    case GPG_ERR_TRUNCATED:
    case GPG_ERR_CHECKSUM:
    case GPG_ERR_INV_LENGTH:
        return LockError::Reason::Damaged;
    case GPG_ERR_UNUSABLE_PUBKEY:
    case GPG_ERR_NO_PUBKEY:
        return LockError::Reason::NoKey;
    default:
        return LockError::Reason::Failed;
    }
}

QString gnupgText(const GpgME::Error& error)
{
    return QString::fromUtf8(error.asString());
}

[[noreturn]] void fail(const QString& file, const GpgME::Error& error)
{
    const LockError::Reason why = reasonOf(error);
    throw LockError(file, why, why == LockError::Reason::Failed ? gnupgText(error) : QString());
}

QByteArray headOf(int fd)
{
    QByteArray head(8192, Qt::Uninitialized);
    const ssize_t n = ::pread(fd, head.data(), size_t(head.size()), 0);
    head.truncate(n > 0 ? n : 0);
    return head;
}

void empty(int fd)
{
    (void)::ftruncate(fd, 0);
    (void)::lseek(fd, 0, SEEK_SET);
}

std::vector<GpgME::Key> keysFor(GpgME::Context& context, const QString& file,
                                const QStringList& specs)
{
    std::vector<GpgME::Key> keys;
    for (const QString& spec : specs) {
        const QByteArray pattern = spec.toUtf8();
        if (GpgME::Error e = context.startKeyListing(pattern.constData(), false); e.code())
            fail(file, e);
        bool found = false;
        for (;;) {
            GpgME::Error e;
            GpgME::Key key = context.nextKey(e);
            if (e.code() || key.isNull())
                break;
            if (key.isBad() || !key.canEncrypt())
                continue;
            keys.push_back(key);
            found = true;
        }
        context.endKeyListing();
        if (!found)
            throw LockError(file, LockError::Reason::NoKey, spec);
    }
    if (keys.empty())
        throw LockError(file, LockError::Reason::NoKey);
    return keys;
}
} // namespace

bool LockedFile::hasLockedName(const QString& path)
{
    return path.endsWith(QLatin1String(".gpg"), Qt::CaseInsensitive);
}

bool LockedFile::looksLocked(QByteArrayView head)
{
    return readStart(head).isMessage;
}

QString LockedFile::lockedName(const QString& plainPath)
{
    return hasLockedName(plainPath) ? plainPath : plainPath + QLatin1String(".gpg");
}

QString LockedFile::plainName(const QString& lockedPath)
{
    return hasLockedName(lockedPath) ? lockedPath.chopped(4) : lockedPath;
}

namespace {
// Runs a decryption of a message that starts as `start` says, asking for a passphrase up
// to Tries times: `once` decrypts (its data made anew each time), `undo` drops what a
// failed one wrote. Returns how the message was locked.
Lock decryptAsking(const QString& path, const MessageStart& start, PassphraseSource& ask,
                   const std::function<GpgME::DecryptionResult(GpgME::Context&)>& once,
                   const std::function<void()>& undo)
{
    std::unique_ptr<GpgME::Context> context = contextFor(path);
    Loopback loopback(ask, path, PassphraseSource::Purpose::Open);
    // A passphrase comes from us; a key's secret half is the agent's business, asked by
    // the user's own pinentry (or a smartcard).
    if (start.passphrase && ask.answers()) {
        context->setPinentryMode(GpgME::Context::PinentryLoopback);
        context->setPassphraseProvider(&loopback);
    }
    for (int attempt = 0;; ++attempt) {
        loopback.setRetry(attempt > 0);
        const GpgME::DecryptionResult result = once(*context);
        GpgME::Error error = result.error();
        if (!error.code() && result.isLegacyCipherNoMDC())
            error = GpgME::Error::fromCode(GPG_ERR_BAD_DATA);
        if (!error.code()) {
            LockedFile::keepOutOfCoreDumps();
            Lock lock;
            lock.passphrase = start.passphrase;
            for (const GpgME::DecryptionResult::Recipient& r : result.recipients())
                if (r.keyID())
                    lock.keys << QString::fromLatin1(r.keyID());
            return lock;
        }
        undo();
        // A source that has nothing more to give after a wrong one (a descriptor read
        // once) ends the tries.
        if (loopback.cancelled())
            throw LockError(path, attempt > 0 ? LockError::Reason::WrongPassphrase
                                              : LockError::Reason::Cancelled);
        LockError::Reason why = reasonOf(error);
        // A wrong passphrase shows as a session key that does not fit.
        if (start.passphrase && !start.keys && why == LockError::Reason::Damaged &&
            result.recipients().empty() && error.code() == GPG_ERR_BAD_KEY)
            why = LockError::Reason::WrongPassphrase;
        if (why == LockError::Reason::WrongPassphrase && attempt + 1 < LockedFile::Tries)
            continue;
        throw LockError(path, why, why == LockError::Reason::Failed ? gnupgText(error) : QString());
    }
}

// A small secret as GnuPG writes it out, straight into wiped memory of a fixed size.
class SecretSink : public GpgME::DataProvider
{
public:
    explicit SecretSink(std::size_t room) : buffer_(QByteArray(qsizetype(room), '\0')) {}
    bool isSupported(Operation op) const override { return op == Write || op == Release; }
    ssize_t read(void*, size_t) override { return -1; }
    ssize_t write(const void* buffer, size_t size) override
    {
        if (size > buffer_.size() - used_) {
            errno = EFBIG;
            return -1;
        }
        std::memcpy(const_cast<char*>(buffer_.data()) + used_, buffer, size);
        used_ += size;
        return ssize_t(size);
    }
    off_t seek(off_t, int) override { return -1; }
    void release() override {}

    void clear()
    {
        SecretText::wipe(const_cast<char*>(buffer_.data()), used_);
        used_ = 0;
    }
    SecretText taken() const { return SecretText(buffer_.view().first(qsizetype(used_))); }

private:
    SecretText buffer_;
    std::size_t used_ = 0;
};
} // namespace

Lock LockedFile::open(const QString& path, int into, PassphraseSource& ask)
{
    const int fd = RegularFile::openForReading(path);
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    const MessageStart start = readStart(headOf(fd));
    if (!start.isMessage)
        throw LockError(path, LockError::Reason::NotLocked);
    const Lock lock = decryptAsking(
        path, start, ask,
        [&](GpgME::Context& context) {
            if (::lseek(fd, 0, SEEK_SET) < 0)
                throw LockError(path, LockError::Reason::Failed,
                                QString::fromLocal8Bit(std::strerror(errno)));
            empty(into);
            GpgME::Data cipher = fileData(path, fd, false);
            GpgME::Data plain = fileData(path, into, true);
            return context.decrypt(cipher, plain);
        },
        [into] { empty(into); });
    (void)::lseek(into, 0, SEEK_SET);
    return lock;
}

SecretText LockedFile::openSecret(const QString& forFile, QByteArrayView message,
                                  PassphraseSource& ask, Lock* how)
{
    const MessageStart start = readStart(message);
    if (!start.isMessage)
        throw LockError(forFile, LockError::Reason::NotLocked);
    if (setUp())
        throw LockError(forFile, LockError::Reason::NoGnuPG);
    SecretSink sink(MostSecretBytes);
    const Lock lock = decryptAsking(
        forFile, start, ask,
        [&](GpgME::Context& context) {
            sink.clear();
            GpgME::Data cipher(message.data(), std::size_t(message.size()), false);
            GpgME::Data plain(&sink);
            return context.decrypt(cipher, plain);
        },
        [&sink] { sink.clear(); });
    if (how)
        *how = lock;
    return sink.taken();
}

namespace {
// The passphrase asked for before GnuPG's question comes, for the writer's thread.
class GivenPassphrase : public PassphraseSource
{
public:
    explicit GivenPassphrase(SecretText secret) : secret_(std::move(secret)) {}
    SecretText passphrase(const QString&, Purpose, bool) override
    {
        return SecretText(secret_.view());
    }

private:
    SecretText secret_;
};

// An encryption as lock says, made ready (the keys found, the passphrase source set) and
// then run, possibly on another thread.
struct Encryption
{
    QString path;
    std::unique_ptr<GpgME::Context> context;
    std::unique_ptr<GivenPassphrase> given;
    std::unique_ptr<Loopback> loopback;
    std::vector<GpgME::Key> keys;
    GpgME::Context::EncryptionFlags flags = GpgME::Context::EncryptionFlags(0);

    // askNow: a passphrase lock's passphrase is asked for here, on this thread, rather
    // than when GnuPG asks for it.
    Encryption(const QString& file, const Lock& lock, PassphraseSource& ask, bool askNow)
        : path(file)
    {
        if (!lock.isLocked())
            throw LockError(path, LockError::Reason::NoKey);
        context = contextFor(path);
        PassphraseSource* source = &ask;
        if (askNow && ask.answers()) {
            SecretText secret;
            if (lock.passphrase) {
                secret = ask.passphrase(path, PassphraseSource::Purpose::Lock, false);
                if (secret.isEmpty())
                    throw LockError(path, LockError::Reason::Cancelled);
            }
            given = std::make_unique<GivenPassphrase>(std::move(secret));
            source = given.get();
        }
        loopback = std::make_unique<Loopback>(*source, path, PassphraseSource::Purpose::Lock);
        if (ask.answers()) {
            context->setPinentryMode(GpgME::Context::PinentryLoopback);
            context->setPassphraseProvider(loopback.get());
        }
        if (!lock.keys.isEmpty())
            keys = keysFor(*context, path, lock.keys);
        // The list compresses well, but compressing costs more time than the smaller file
        // saves; the keys named were chosen by the user, so their trust is not asked.
        flags = GpgME::Context::EncryptionFlags(GpgME::Context::AlwaysTrust |
                                                GpgME::Context::NoCompress);
        if (lock.passphrase)
            flags = GpgME::Context::EncryptionFlags(flags | GpgME::Context::Symmetric);
    }

    // GnuPG's answer; throws nothing.
    GpgME::Error run(GpgME::Data& plain, GpgME::Data& cipher)
    {
        return context->encrypt(keys, plain, cipher, flags).error();
    }
    [[noreturn]] void failed(const GpgME::Error& error) const
    {
        if (loopback->cancelled())
            throw LockError(path, LockError::Reason::Cancelled);
        if (error.code())
            fail(path, error);
        throw LockError(path, LockError::Reason::Failed);
    }
};

// Encrypts plain into cipher as lock says, asking `ask` for a passphrase lock's passphrase.
void encryptAs(const QString& path, GpgME::Data& plain, GpgME::Data& cipher, const Lock& lock,
               PassphraseSource& ask)
{
    Encryption encryption(path, lock, ask, false);
    const GpgME::Error error = encryption.run(plain, cipher);
    if (error.code() || encryption.loopback->cancelled())
        encryption.failed(error);
}

// A pipe's capacity, asked for: the pieces a writer is given are made while GnuPG
// encrypts the last ones, and a larger pipe lets the making run further ahead.
constexpr int PipeBytes = 1 << 20;
} // namespace

struct LockedFile::Writer::Work
{
    std::optional<Encryption> encryption;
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
    if (setUp()) // before any GpgME::Data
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
            GpgME::Data plain = fileData(w.encryption->path, w.fromWriter, true);
            GpgME::Data cipher = deviceSink(w.encryption->path, w.file->device());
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
    if (w.thrown || w.error.code() || w.encryption->loopback->cancelled())
        failed();
    w.file->commit();
}

QByteArray LockedFile::lockSecret(const QString& forFile, const SecretText& secret,
                                  const Lock& lock, PassphraseSource& ask)
{
    if (setUp())
        throw LockError(forFile, LockError::Reason::NoGnuPG);
    GpgME::Data plain(secret.data(), secret.size(), false);
    GpgME::Data cipher;
    encryptAs(forFile, plain, cipher, lock, ask);
    return QByteArray::fromStdString(cipher.toString());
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

void LockedFile::keepOutOfCoreDumps() noexcept
{
    ::prctl(PR_SET_DUMPABLE, 0);
}

QStringList LockedFile::ownKeys(const QString& forFile)
{
    std::unique_ptr<GpgME::Context> context = contextFor(forFile);
    QStringList keys;
    if (GpgME::Error e = context->startKeyListing(static_cast<const char*>(nullptr), true);
        e.code())
        fail(forFile, e);
    for (;;) {
        GpgME::Error e;
        GpgME::Key key = context->nextKey(e);
        if (e.code() || key.isNull())
            break;
        if (!key.isBad() && key.canEncrypt() && key.primaryFingerprint())
            keys << QString::fromLatin1(key.primaryFingerprint());
    }
    context->endKeyListing();
    return keys;
}
