#pragma once

#include "format/GpgmeSession.h"
#include "format/LockedFile.h"

#include <gpgme++/context.h>
#include <gpgme++/data.h>
#include <gpgme++/key.h>

#include <memory>
#include <vector>

// An encryption as a Lock says, made ready on the caller's thread (the keys found in the
// user's keyring, the passphrase source set) and then run, there or on another thread, by
// the locked file's writer and by a small secret's lock alike.
class LockEncryption
{
public:
    // askNow: a passphrase lock's passphrase is asked for here, on this thread, rather
    // than when GnuPG asks for it. Raises LockError naming file: NoKey for no lock or a
    // key that is not there or cannot encrypt, Cancelled when no passphrase is given,
    // NoGnuPG, or what GnuPG answers to the key listing.
    LockEncryption(const QString& file, const Lock& lock, PassphraseSource& ask, bool askNow);
    LockEncryption(const LockEncryption&) = delete;
    LockEncryption& operator=(const LockEncryption&) = delete;

    const QString& file() const { return file_; }

    // Encrypts plain into cipher; GnuPG's answer. Throws nothing.
    GpgME::Error run(GpgME::Data& plain, GpgME::Data& cipher);
    // Whether a passphrase the encryption asked for was refused.
    bool cancelled() const { return loopback_->cancelled(); }
    // Raises the LockError naming file for what run() answered (Cancelled when the
    // passphrase was refused, Failed when GnuPG gave no reason).
    [[noreturn]] void failed(const GpgME::Error& error) const;

private:
    QString file_;
    std::unique_ptr<GpgME::Context> context_;
    std::unique_ptr<PassphraseSource> given_;
    std::unique_ptr<GpgmeSession::Loopback> loopback_;
    std::vector<GpgME::Key> keys_;
    GpgME::Context::EncryptionFlags flags_ = GpgME::Context::EncryptionFlags(0);
};
