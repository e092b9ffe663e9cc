/*
 * Makes an OpenPGP encryption ready in the constructor and carries it out later in run(), which
 * may be on another thread. The constructor settles who answers for the passphrase, finds the keys
 * and fixes the flags, so run() only passes these to GPGME. failed() belongs after run(), since it
 * also reads the cancelled state that the loopback keeps.
 */
#include "format/LockEncryption.h"

#include <gpgme++/encryptionresult.h>
#include <gpgme++/keylistresult.h>

using GpgmeSession::fail;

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

// Each spec must give at least one usable key, and a spec that matches several adds them all. With
// specs A and B and no usable key for B, the whole lock fails naming B, rather than leaving that
// recipient out unnoticed.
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

LockEncryption::LockEncryption(const QString& file, const Lock& lock, PassphraseSource& ask,
                               bool askNow)
    : file_(file)
{
    if (!lock.isLocked())
        throw LockError(file_, LockError::Reason::NoKey);
    context_ = GpgmeSession::contextFor(file_);
    PassphraseSource* source = &ask;
    if (askNow && ask.answers()) {
        SecretText secret;
        if (lock.passphrase) {
            secret = ask.passphrase(file_, PassphraseSource::Purpose::Lock, false);
            if (secret.isEmpty())
                throw LockError(file_, LockError::Reason::Cancelled);
        }
        // For a lock with keys alone this holds an empty secret. The loopback still gets given_
        // instead of ask, so no question from the writer's thread reaches the caller's source.
        given_ = std::make_unique<GivenPassphrase>(std::move(secret));
        source = given_.get();
    }
    loopback_ =
        std::make_unique<GpgmeSession::Loopback>(*source, file_, PassphraseSource::Purpose::Lock);
    if (ask.answers()) {
        context_->setPinentryMode(GpgME::Context::PinentryLoopback);
        context_->setPassphraseProvider(loopback_.get());
    }
    if (!lock.keys.isEmpty())
        keys_ = keysFor(*context_, file_, lock.keys);
    // The list compresses well, but compressing costs more time than the smaller file
    // saves; the keys named were chosen by the user, so their trust is not asked.
    flags_ =
        GpgME::Context::EncryptionFlags(GpgME::Context::AlwaysTrust | GpgME::Context::NoCompress);
    if (lock.passphrase)
        flags_ = GpgME::Context::EncryptionFlags(flags_ | GpgME::Context::Symmetric);
}

GpgME::Error LockEncryption::run(GpgME::Data& plain, GpgME::Data& cipher)
{
    return context_->encrypt(keys_, plain, cipher, flags_).error();
}

void LockEncryption::failed(const GpgME::Error& error) const
{
    // Comes before the code, because a refused passphrase may also bring a GnuPG error, and the
    // refusal is the reason to report.
    if (cancelled())
        throw LockError(file_, LockError::Reason::Cancelled);
    if (error.code())
        fail(file_, error);
    // Reached with a zero code and no refusal, as when a writer's pipe broke although run()
    // reported nothing.
    throw LockError(file_, LockError::Reason::Failed);
}
