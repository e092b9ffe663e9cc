#pragma once

#include "format/LockedFile.h"

#include <QFileDevice>
#include <QString>

#include <functional>

class QIODevice;

// An export written locked: "OUT.csv.gpg" is OUT.csv as an OpenPGP message, which only the
// list's passphrase or keys open (gpg -d gives the export anywhere). What the command line
// and the window write for a name so ending, and the one warning both give when a locked
// list's export is not locked.
namespace LockedExport {

// Whether the name asks for the locked form: it ends in ".gpg".
bool wanted(const QString& path);
// The words of the warning: the locked list at listPath is exported to `to` unlocked.
QString warning(const QString& listPath, const QString& to);

// Writes the locked export at path: `write` writes the plain export on the device it is
// given, a file in memory only (MemoryFile), and the whole is then locked into path as
// `lock` says (LockedFile::write: path stays as it was until the locked file is
// complete; a new one is no more open than newFileLimit). Raises FileError or LockError
// naming path, and whatever `write` raises; nothing is written at path then.
void write(const QString& path, const Lock& lock, PassphraseSource& ask,
           QFileDevice::Permissions newFileLimit, const std::function<void(QIODevice&)>& write);

} // namespace LockedExport
