#include "format/GpgmeSession.h"

#include "format/LockedFile.h"

#include <gpgme++/engineinfo.h>
#include <gpgme++/global.h>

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

} // namespace GpgmeSession
