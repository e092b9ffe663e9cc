// Opening a locked file or a small locked secret, the names locked files go by, and the
// user's own keys. The streamed save is in LockedFileWriter.cpp.

#include "format/LockedFile.h"

#include "format/GpgmeSession.h"
#include "format/LockEncryption.h"
#include "format/OpenPgpStart.h"
#include "format/RegularFile.h"

#include <gpgme++/context.h>
#include <gpgme++/data.h>
#include <gpgme++/decryptionresult.h>
#include <gpgme++/error.h>
#include <gpgme++/interfaces/dataprovider.h>
#include <gpgme++/key.h>
#include <gpgme++/keylistresult.h>

#include <gpg-error.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include <sys/prctl.h>
#include <unistd.h>

namespace {
using GpgmeSession::contextFor;
using GpgmeSession::fail;
using GpgmeSession::fileData;
using GpgmeSession::gnupgText;
using GpgmeSession::Loopback;
using GpgmeSession::reasonOf;
using GpgmeSession::setUp;
using OpenPgpStart::MessageStart;
using OpenPgpStart::readStart;

// Takes at most the first 8192 bytes. pread leaves the descriptor's offset alone; a shorter file
// gives a shorter head, and a failed read an empty one.
QByteArray headOf(int fd)
{
    QByteArray head(8192, Qt::Uninitialized);
    const ssize_t n = ::pread(fd, head.data(), size_t(head.size()), 0);
    head.truncate(n > 0 ? n : 0);
    return head;
}

// Cutting the file does not move its offset. Without the seek, a try after one that wrote 100
// bytes would start at offset 100, behind a gap of zeros.
void empty(int fd)
{
    (void)::ftruncate(fd, 0);
    (void)::lseek(fd, 0, SEEK_SET);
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
    // A name already locked stays as it is, so "keys.nrq.gpg" does not get a second ending.
    return hasLockedName(plainPath) ? plainPath : plainPath + QLatin1String(".gpg");
}

QString LockedFile::plainName(const QString& lockedPath)
{
    // The 4 is the length of ".gpg"; as the test ignores case, "KEYS.GPG" becomes "KEYS".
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
    // The loop has no bound of its own: each pass returns, throws, or goes on through the one test
    // of Tries further down.
    for (int attempt = 0;; ++attempt) {
        // From the second try on the source is to know that its last answer was wrong; on that
        // flag a HeldPassphrase asks anew instead of giving the same one again.
        loopback.setRetry(attempt > 0);
        const GpgME::DecryptionResult result = once(*context);
        GpgME::Error error = result.error();
        // GnuPG may have decrypted a message in an old format that carries no integrity check.
        // Nothing then shows that the text is unaltered, so it is made an error here and its
        // output is dropped by undo().
        if (!error.code() && result.isLegacyCipherNoMDC())
            error = GpgME::Error::fromCode(GPG_ERR_BAD_DATA);
        if (!error.code()) {
            LockedFile::keepOutOfCoreDumps();
            Lock lock;
            // Taken from the message's start, while the keys come from GnuPG's result. A message
            // locked both ways thus reports both, whichever of them opened it, and can be locked
            // the same way again.
            lock.passphrase = start.passphrase;
            for (const GpgME::DecryptionResult::Recipient& r : result.recipients())
                if (r.keyID())
                    lock.keys << QString::fromLatin1(r.keyID());
            return lock;
        }
        // Runs before the failure is judged, so neither a further try nor a throw below leaves
        // part of the plain text behind.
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
        // With Tries at 3, attempts 0 and 1 go round again and attempt 2 falls through to the
        // throw. Other reasons end at once, since asking again would not help them.
        if (why == LockError::Reason::WrongPassphrase && attempt + 1 < LockedFile::Tries)
            continue;
        // Only Failed carries GnuPG's own words; the other reasons have a sentence that says
        // enough.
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
        // used_ never passes the buffer's size, so the subtraction cannot wrap. With 256 bytes of
        // room and 200 used, a write of 60 is refused whole, and the error makes the decryption
        // fail instead of cutting the secret short.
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
        // Bytes past used_ were not written since the last clear, so wiping up to it is enough.
        // Setting used_ to zero lets the next try start at the front.
        SecretText::wipe(const_cast<char*>(buffer_.data()), used_);
        used_ = 0;
    }
    // Only the bytes written, without the zeros that fill the rest of the buffer.
    SecretText taken() const { return SecretText(buffer_.view().first(qsizetype(used_))); }

private:
    SecretText buffer_;
    std::size_t used_ = 0;
};
} // namespace

Lock LockedFile::open(const QString& path, int into, PassphraseSource& ask)
{
    const int fd = RegularFile::openForReading(path);
    // Closes the descriptor on every way out, the throws from the decryption included.
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Looked at before anything is asked, so a file that is no message raises NotLocked without a
    // passphrase question.
    const MessageStart start = readStart(headOf(fd));
    if (!start.isMessage)
        throw LockError(path, LockError::Reason::NotLocked);
    const Lock lock = decryptAsking(
        path, start, ask,
        [&](GpgME::Context& context) {
            // GPGME reads from the current offset, and an earlier try has moved it.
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
    // A true answer means GnuPG cannot be used. As in Writer, this comes before the first
    // GpgME::Data is made.
    if (setUp())
        throw LockError(forFile, LockError::Reason::NoGnuPG);
    SecretSink sink(MostSecretBytes);
    const Lock lock = decryptAsking(
        forFile, start, ask,
        [&](GpgME::Context& context) {
            sink.clear();
            // The false tells GPGME not to copy the bytes; message outlives the call, which
            // returns only when the decryption is done.
            GpgME::Data cipher(message.data(), std::size_t(message.size()), false);
            GpgME::Data plain(&sink);
            return context.decrypt(cipher, plain);
        },
        [&sink] { sink.clear(); });
    // Set on success only; after a throw the caller's Lock is as it was.
    if (how)
        *how = lock;
    return sink.taken();
}

QByteArray LockedFile::lockSecret(const QString& forFile, const SecretText& secret,
                                  const Lock& lock, PassphraseSource& ask)
{
    if (setUp())
        throw LockError(forFile, LockError::Reason::NoGnuPG);
    // Not copied either, so GPGME keeps no second copy of the secret in this object; secret must
    // stay alive until run() returns.
    GpgME::Data plain(secret.data(), secret.size(), false);
    GpgME::Data cipher;
    // askNow is false because run() follows on this same thread, where GnuPG's question can go
    // straight to ask.
    LockEncryption encryption(forFile, lock, ask, false);
    const GpgME::Error error = encryption.run(plain, cipher);
    if (error.code() || encryption.cancelled())
        encryption.failed(error);
    // The length comes from the string, so zero bytes in the message are kept.
    return QByteArray::fromStdString(cipher.toString());
}

void LockedFile::keepOutOfCoreDumps() noexcept
{
    ::prctl(PR_SET_DUMPABLE, 0);
}

QStringList LockedFile::ownKeys(const QString& forFile)
{
    std::unique_ptr<GpgME::Context> context = contextFor(forFile);
    QStringList keys;
    // A null pattern lists every key, and true keeps to those with a secret half. The cast chooses
    // between the overloads for one pattern and for an array of them.
    if (GpgME::Error e = context->startKeyListing(static_cast<const char*>(nullptr), true);
        e.code())
        fail(forFile, e);
    for (;;) {
        GpgME::Error e;
        GpgME::Key key = context->nextKey(e);
        if (e.code() || key.isNull())
            break;
        // Unlike a key named in a Lock, an unusable one is just passed over, so an empty list is a
        // proper answer here. The fingerprints can serve as Lock::keys.
        if (!key.isBad() && key.canEncrypt() && key.primaryFingerprint())
            keys << QString::fromLatin1(key.primaryFingerprint());
    }
    context->endKeyListing();
    return keys;
}
