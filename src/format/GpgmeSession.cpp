#include "format/GpgmeSession.h"

#include "format/WriteAll.h"

#include <gpgme++/engineinfo.h>
#include <gpgme++/global.h>

#include <gpg-error.h>
#include <gpgme.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace GpgmeSession {

// GPGME is set up once per process; its engine is looked for then.
// Whether GnuPG is missing.
bool setUp()
{
    static std::once_flag once;
    static bool missing = false;
    std::call_once(once, [] {
        GpgME::initializeLibrary();
        missing = GpgME::checkEngine(GpgME::OpenPGP).code() != 0;
    });
    return missing;
}

std::unique_ptr<GpgME::Context> contextFor(const QString& file)
{
    if (setUp())
        throw LockError(file, LockError::Reason::NoGnuPG);
    std::unique_ptr<GpgME::Context> context = GpgME::Context::create(GpgME::OpenPGP);
    if (!context)
        throw LockError(file, LockError::Reason::NoGnuPG);
    context->setArmor(false);
    context->setOffline(true);
    // A passphrase left in the agent's cache would open the list without asking: the lock
    // means the passphrase each time the list opens.
    context->setFlag("no-symkey-cache", "1");
    return context;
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

void fail(const QString& file, const GpgME::Error& error)
{
    const LockError::Reason why = reasonOf(error);
    throw LockError(file, why, why == LockError::Reason::Failed ? gnupgText(error) : QString());
}

namespace {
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

[[noreturn]] void noMemory(const QString& file)
{
    throw LockError(file, LockError::Reason::Failed, QString::fromLocal8Bit(std::strerror(ENOMEM)));
}
} // namespace

GpgME::Data fileData(const QString& file, int fd, bool plainText)
{
    gpgme_data_t data = nullptr;
    if (gpgme_data_new_from_fd(&data, fd) != 0)
        noMemory(file);
    return piped(data, plainText);
}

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
        noMemory(file);
    return piped(data, false);
}

char* Loopback::getPassphrase(const char*, const char*, bool previousWasBad, bool& canceled)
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

} // namespace GpgmeSession
