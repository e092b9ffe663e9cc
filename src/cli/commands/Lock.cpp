/*
 * Writes a list as an OpenPGP-locked file, then removes the plain one unless --keep is given. A
 * list that is locked already is written again under its own name with the new keys or passphrase,
 * and nothing is removed. The plain file goes only after the locked one has been written, so a
 * failed write leaves it in place.
 */
#include "cli/commands/Commands.h"

#include "cli/NumiraCli.h"
#include "format/LockedFile.h"
#include "format/RegularFile.h"

#include <QFile>

namespace NumiraCli::Commands {

void lockOptions(QCommandLineParser& p)
{
    p.addOption({QStringLiteral("to"),
                 QStringLiteral("Lock to this OpenPGP key (a fingerprint, key id or address), "
                                "not with a passphrase; may be given more than once."),
                 QStringLiteral("KEY")});
    p.addOption({QStringLiteral("keep"), QStringLiteral("Keep the plain list.")});
}

int lock(Context& c)
{
    const QString& path = c.args[0];
    std::optional<ListFileReader> reader;
    const ListFileReader& list = openList(c, reader, path);
    const bool wasLocked = list.lock().isLocked();
    const QString target = wasLocked ? path : LockedFile::lockedName(path);
    if (!wasLocked && RegularFile::exists(target)) {
        c.err << QStringLiteral("numira-cli lock: %1 exists already; nothing was written\n")
                     .arg(target);
        return Failed;
    }
    Lock lock;
    lock.keys = c.parser.values(QStringLiteral("to"));
    // Without any --to key the list is locked with a passphrase; with keys, no passphrase is used.
    lock.passphrase = lock.keys.isEmpty();
    LockedFile::write(target, list.bytes(), lock, c.unlock, newFileLimitFrom(path));
    if (lock.passphrase)
        c.out << QStringLiteral("Locked %1 with a passphrase as %2\n").arg(path, target);
    else
        c.out << QStringLiteral("Locked %1 to %2 as %3\n")
                     .arg(path, lock.keys.join(QStringLiteral(", ")), target);
    if (!wasLocked && !c.parser.isSet(QStringLiteral("keep"))) {
        // Lets go of the file before removing it; `list` must not be used from here on.
        reader.reset();
        if (!QFile::remove(path)) {
            c.err << QStringLiteral("numira-cli lock: %1 could not be removed; it still holds "
                                    "the list in plain text\n")
                         .arg(path);
            c.out.flush();
            return Failed;
        }
    }
    c.out.flush();
    return Done;
}

} // namespace NumiraCli::Commands
