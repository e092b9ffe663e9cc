#pragma once

#include "format/LockedFile.h"

#include <QIODevice>
#include <QString>

#include <gpgme++/context.h>
#include <gpgme++/data.h>
#include <gpgme++/error.h>
#include <gpgme++/interfaces/passphraseprovider.h>

#include <memory>

// GPGME as the locked files use it: set up once per process, a context for each job, its
// data over our descriptors and devices, our passphrase sources as its passphrase
// provider, and its errors as LockError.
namespace GpgmeSession {

// Sets GPGME up, the first time; whether GnuPG is missing.
bool setUp();
// A context for OpenPGP without armor, offline, and with no passphrase cached by the agent.
// LockError (NoGnuPG) naming the file when GnuPG is missing.
std::unique_ptr<GpgME::Context> contextFor(const QString& file);

// The reason GnuPG's error stands for.
LockError::Reason reasonOf(const GpgME::Error& error);
// GnuPG's own words for it, for a reason of ours that says too little (Failed).
QString gnupgText(const GpgME::Error& error);
// Raises the LockError for GnuPG's error, naming file.
[[noreturn]] void fail(const QString& file, const GpgME::Error& error);

// Data read from or written to the descriptor fd; plainText: what GPGME buffers of it is
// wiped. Raises LockError naming file when GPGME has no memory for it.
GpgME::Data fileData(const QString& file, int fd, bool plainText);
// GnuPG's output written to device, every byte or a failure (EIO to GnuPG). Raises
// LockError naming file when GPGME has no memory for it.
GpgME::Data deviceSink(const QString& file, QIODevice& device);

// Hands our passphrase to GnuPG's loopback pinentry. GPGME wipes and frees the copy it
// gets; ours goes with the SecretText. A source that gives none cancels GnuPG's question.
class Loopback : public GpgME::PassphraseProvider
{
public:
    Loopback(PassphraseSource& ask, QString file, PassphraseSource::Purpose purpose)
        : ask_(ask), file_(std::move(file)), purpose_(purpose)
    {
    }

    char* getPassphrase(const char*, const char*, bool previousWasBad, bool& canceled) override;

    // retry: the next question follows a wrong answer of an earlier try.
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

} // namespace GpgmeSession
