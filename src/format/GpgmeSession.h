#pragma once

#include <QString>

#include <gpgme++/context.h>

#include <memory>

// GPGME as the locked files use it: set up once per process, a context for each job.
namespace GpgmeSession {

// Sets GPGME up, the first time; whether GnuPG is missing.
bool setUp();
// A context for OpenPGP without armor, offline, and with no passphrase cached by the agent.
// LockError (NoGnuPG) naming the file when GnuPG is missing.
std::unique_ptr<GpgME::Context> contextFor(const QString& file);

} // namespace GpgmeSession
