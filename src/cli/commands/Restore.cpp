/*
 * Puts a kept backup back as the list. The backup is looked up first, so an unknown name ends the
 * command before anything changes. A newer leftover of the list is then kept, unless it is the
 * very file being restored, and only after that does putBack run.
 */
#include "cli/commands/Commands.h"

#include "cli/NumiraCli.h"
#include "format/SafeFile.h"

#include <QFileInfo>

#include <algorithm>

namespace NumiraCli::Commands {

int restore(Context& c)
{
    const BackupSettings settings = backupSettings(c);
    const QString backup = ListBackups::find(c.args[0], c.args[1], settings);
    if (backup.isEmpty()) {
        c.err << QStringLiteral("numira-cli restore: no backup \"%1\" of %2; see numira-cli "
                                "backups %2\n")
                     .arg(c.args[1], c.args[0]);
        return Failed;
    }
    // Restoring the leftover itself is the choice the window offers as "Use it".
    const QStringList leftovers = SafeFile::leftovers(c.args[0]);
    const bool usesLeftover =
        std::any_of(leftovers.begin(), leftovers.end(), [&](const QString& leftover) {
            // Canonical paths are compared because one file can be reached by differently written
            // paths or through links.
            return QFileInfo(leftover).canonicalFilePath() == QFileInfo(backup).canonicalFilePath();
        });
    if (!usesLeftover)
        keepNewerLeftover(c, c.args[0], settings);
    ListBackups::putBack(c.args[0], backup, settings);
    c.out << QStringLiteral("Restored %1 from %2\n").arg(c.args[0], backup);
    c.out.flush();
    return Done;
}

} // namespace NumiraCli::Commands
