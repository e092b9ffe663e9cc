/*
 * Writes a locked list out as a plain one and then removes the locked file unless --keep is given.
 * The name, the lock itself and a free target name are checked in that order before anything is
 * written.
 */
#include "cli/commands/Commands.h"

#include "cli/NumiraCli.h"
#include "format/LockedFile.h"
#include "format/RegularFile.h"
#include "format/SafeFile.h"

#include <QFile>

namespace NumiraCli::Commands {

void unlockOptions(QCommandLineParser& p)
{
    p.addOption({QStringLiteral("keep"), QStringLiteral("Keep the locked list.")});
}

int unlock(Context& c)
{
    const QString& path = c.args[0];
    if (!LockedFile::hasLockedName(path)) {
        c.err << QStringLiteral("numira-cli unlock: %1 is not named as a locked list "
                                "(LIST.gpg); nothing was written\n")
                     .arg(path);
        return Failed;
    }
    std::optional<ListFileReader> reader;
    const ListFileReader& list = openList(c, reader, path);
    if (!list.lock().isLocked()) {
        c.err << QStringLiteral("numira-cli unlock: %1 is not locked; nothing was written\n")
                     .arg(path);
        return Failed;
    }
    const QString target = LockedFile::plainName(path);
    if (RegularFile::exists(target)) {
        c.err << QStringLiteral("numira-cli unlock: %1 exists already; nothing was written\n")
                     .arg(target);
        return Failed;
    }
    SafeFile file(target, newFileLimitFrom(path), SafeFile::Kind::List);
    file.write(list.bytes());
    // Committed before the locked file is removed, so that a failure in writing does not cost the
    // user the only copy.
    file.commit();
    c.out << QStringLiteral("Unlocked %1 as %2, readable by whoever can read the folder\n")
                 .arg(path, target);
    if (!c.parser.isSet(QStringLiteral("keep"))) {
        // The reader is closed before its file is removed, and `list` ends with it. If the removal
        // fails, the plain list stays and the command still returns Failed.
        reader.reset();
        if (!QFile::remove(path)) {
            c.err << QStringLiteral("numira-cli unlock: %1 could not be removed\n").arg(path);
            c.out.flush();
            return Failed;
        }
    }
    c.out.flush();
    return Done;
}

} // namespace NumiraCli::Commands
